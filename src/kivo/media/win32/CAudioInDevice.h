// An audio input device over PortAudio. An open device captures every
// buffer; while recording, buffers are amplified and handed to the
// listeners, and the levels of every buffer go to the listeners.
//
// Three locks: the callback lock, held by PortAudio's thread for the whole of
// a buffer; the device lock, held only briefly (never while waiting for
// PortAudio), so that a listener's stop can take it from the callback; and
// the stream lock, held by every use of the stream from opening to closing
// (also while PortAudio waits for a running callback), so that no thread
// hands PortAudio a stream that is being closed. The callback never takes the
// stream lock, so closing cannot wait on a callback that waits on it: a
// listener asking about the device from the callback uses the stream without
// it, as a stream stays open while its callback runs.
//
// Listeners come and go on any thread while buffers arrive: each buffer goes
// to a snapshot of them, and a removal on another thread than the callback's
// returns only once a call of that listener under way has ended.
#pragma once

#include "kivo/CLock.h"
#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/media/IAudioInDevice.h"
#include "kivo/media/win32/CAudioDeviceIdentity.h"
#include "kivo/media/win32/IWin32AudioDevice.h"
#include "kivo/win32/TGuardedListenerList.h"

#include <portaudio.h>

#include <atomic>
#include <optional>
#include <thread>

namespace kivo {
namespace media {
namespace win32 {

class CAudioInDevice : public CObject, public virtual IAudioInDevice, public virtual IWin32AudioDevice {
public:
    // See CAudioDeviceIdentity for what it raises.
    CAudioInDevice(const PaDeviceInfo* info, int32_t deviceIndex);
    // Closes an open stream first, so that no callback runs on a destroyed device.
    ~CAudioInDevice() override;

    String getName() const override;
    int32_t getDeviceIndex() const override;
    P<IArray> getSupportedAudioFormats() override;
    P<CAudioFormat> findBestFittingAudioFormat(int32_t sampleRate, int32_t bytesPerSample,
                                               int32_t channels) override;
    P<CAudioFormat> getAudioFormat() const override;
    bool isSystemDefault() const override;
    // Opens and starts the stream; a stream that a listener's refusal ended
    // is closed first. The device keeps the format even when opening fails.
    void open(CAudioFormat* format) override;
    void close() override;
    // The stream is active.
    bool isOpened() override;
    int32_t getState() const override;
    double getElapsedTime() override;
    double getVolume() const override;
    void setVolume(double volume) override;

    void startRecording() override;
    void stopRecording() override;
    void addListener(IAudioInDeviceListener* listener) override;
    void addOwnedListener(IAudioInDeviceListener* listener) override;
    bool removeListener(IAudioInDeviceListener* listener) override;

    int32_t getMediaAPI() const override;
    // "ID: 3 - Mic (Max. channels: 2 API: WASAPI) [DEFAULT]".
    String toString() const override;

    // PortAudio's callback, with the device as user data.
    static int paStreamCallback(const void* input, void* output, unsigned long frameCount,
                                const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                                void* userData);
    // One captured buffer in the open format: paContinue, or paAbort when a
    // listener refused it.
    int processBuffer(const void* input, void* output, unsigned long frameCount,
                      const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags);

private:
    // The stream of the running PortAudio session; one of an ended session
    // is forgotten, since PortAudio freed it. Under the device lock.
    PaStream* currentStream() const;
    // Stops and closes a stream; raises CPortaudioException and keeps it on failure.
    static void stopAndClose(PaStream* stream);
    // The stream lock, or none on the thread of this device's running
    // callback, whose stream cannot close before it returns.
    std::optional<CLock> lockStream() const;

    CAudioDeviceIdentity m_identity;
    std::atomic<int32_t> m_state;
    mutable PaStream* m_stream;
    std::atomic<double> m_volume;
    int32_t m_framesPerBuffer;
    int32_t m_bytesPerFrame;
    P<CAudioFormat> m_format;
    CMutexHolder m_deviceLock;
    CMutexHolder m_streamLock;
    CMutexHolder m_callbackLock;
    double m_recordingStart;
    kivo::win32::TGuardedListenerList<IAudioInDeviceListener> m_listeners;
    std::atomic<std::thread::id> m_callbackThread;
};

} // namespace win32
} // namespace media
} // namespace kivo
