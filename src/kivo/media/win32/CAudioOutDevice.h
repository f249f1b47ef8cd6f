// An audio output device over PortAudio, playing from a byte queue that its
// callers fill at any time; an empty queue plays silence. Every use of the
// stream, from opening to closing, holds the device lock. PortAudio's thread
// takes only the buffer lock, so the device lock may be held while PortAudio
// waits for a running callback.
#pragma once

#include "kivo/CBufferedIOStream.h"
#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IMemoryManager.h"
#include "kivo/media/IAudioOutDevice.h"
#include "kivo/media/win32/CAudioDeviceIdentity.h"
#include "kivo/media/win32/IWin32AudioDevice.h"

#include <portaudio.h>

#include <atomic>

namespace kivo {
namespace media {
namespace win32 {

class CAudioOutDevice : public CObject, public virtual IAudioOutDevice, public virtual IWin32AudioDevice {
public:
    // See CAudioDeviceIdentity for what it raises.
    CAudioOutDevice(const PaDeviceInfo* info, int32_t deviceIndex);
    // Closes an open stream first, so that no callback runs on a destroyed device.
    ~CAudioOutDevice() override;

    String getName() const override;
    int32_t getDeviceIndex() const override;
    P<IArray> getSupportedAudioFormats() override;
    P<CAudioFormat> findBestFittingAudioFormat(int32_t sampleRate, int32_t bytesPerSample,
                                               int32_t channels) override;
    P<CAudioFormat> getAudioFormat() const override;
    bool isSystemDefault() const override;
    // Opens the stream without starting it; play starts it.
    void open(CAudioFormat* format) override;
    // Stops playing (a paused device stays paused) and closes the stream.
    void close() override;
    // A stream is open; PortAudio is not asked.
    bool isOpened() override;
    // 0 stopped, 1 playing, 2 paused.
    int32_t getState() const override;
    double getElapsedTime() override;
    double getVolume() const override;
    void setVolume(double volume) override;

    void play() override;
    void stop() override;
    void pause() override;
    int64_t getBufferedSize() override;
    void write(const void* data, uint32_t byteCount) override;

    int32_t getMediaAPI() const override;
    String toString() const override;

    // PortAudio's callback, with the device as user data.
    static int paStreamCallback(const void* input, void* output, unsigned long frameCount,
                                const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                                void* userData);
    // Fills one output buffer from the front of the queue, silence after it.
    int fillBuffer(const void* input, void* output, unsigned long frameCount);

private:
    // The stream of the running PortAudio session; see CAudioInDevice.
    PaStream* currentStream() const;

    CAudioDeviceIdentity m_identity;
    bool m_opened;
    mutable PaStream* m_stream;
    CMutexHolder m_deviceLock;
    CMutexHolder m_bufferLock;
    P<IMemoryManager> m_memoryManager;
    P<CBufferedIOStream> m_playBuffer;
    std::atomic<int32_t> m_state;
    std::atomic<double> m_volume;
    int32_t m_framesPerBuffer;
    int32_t m_bytesPerFrame;
    P<CAudioFormat> m_format;
    double m_elapsedBeforePause;
    double m_playStart;
};

} // namespace win32
} // namespace media
} // namespace kivo
