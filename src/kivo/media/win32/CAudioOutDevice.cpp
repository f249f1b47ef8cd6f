/*
 * Plays queued PCM through one PortAudio output stream: write appends bytes to the queue, and
 * PortAudio's thread takes them out in fillBuffer. Opening only prepares the stream; play starts
 * it. The state is 0 when stopped, 1 when playing and 2 when paused. The device lock covers stream
 * and state, the buffer lock the queue; fillBuffer takes just the latter, so stopping may wait for
 * PortAudio with the device lock held. Methods call one another under the device lock, which
 * therefore has to be re-entrant.
 */
#include "kivo/media/win32/CAudioOutDevice.h"

#include "kivo/CArray.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CLock.h"
#include "kivo/CMemoryManager.h"
#include "kivo/media/AudioSamples.h"
#include "kivo/media/win32/CAudioFormatHelper.h"
#include "kivo/media/win32/CPortaudioException.h"
#include "kivo/media/win32/PortAudioFunctions.h"

#include <cstring>

namespace kivo {
namespace media {
namespace win32 {

CAudioOutDevice::CAudioOutDevice(const PaDeviceInfo* info, int32_t deviceIndex)
    : m_identity(info, deviceIndex, CAudioDeviceIdentity::kOutput), m_opened(false), m_stream(nullptr),
      m_memoryManager(CMemoryManager::create()), m_playBuffer(make<CBufferedIOStream>(m_memoryManager.get())),
      m_state(0), m_volume(1.0), m_framesPerBuffer(512), m_bytesPerFrame(0), m_elapsedBeforePause(0.0),
      m_playStart(0.0) {}

CAudioOutDevice::~CAudioOutDevice() {
    if (PaStream* stream = currentStream())
        abortAndCloseStream(stream);
}

String CAudioOutDevice::getName() const {
    return m_identity.getName();
}

int32_t CAudioOutDevice::getDeviceIndex() const {
    return m_identity.getIndex();
}

P<IArray> CAudioOutDevice::getSupportedAudioFormats() {
    return m_identity.getSupportedFormats();
}

P<CAudioFormat> CAudioOutDevice::findBestFittingAudioFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channels) {
    return m_identity.findBestFittingFormat(sampleRate, bytesPerSample, channels);
}

P<CAudioFormat> CAudioOutDevice::getAudioFormat() const {
    CLock lock(m_deviceLock);
    return m_format;
}

bool CAudioOutDevice::isSystemDefault() const {
    return m_identity.isSystemDefault();
}

void CAudioOutDevice::open(CAudioFormat* format) {
    if (!format)
        throw CInvalidArgError(String(L"format"), String(L"CAudioOutDevice::open"), this);
    // Held from the check on: two opens at once would each open a stream.
    CLock lock(m_deviceLock);
    if (isOpened())
        return;
    m_identity.checkCurrent();
    m_format = format;
    PaStreamParameters parameters = {};
    parameters.device = m_identity.getIndex();
    parameters.channelCount = format->getChannels();
    parameters.sampleFormat = CAudioFormatHelper::sampleFormatOf(format->getBits());
    parameters.suggestedLatency = m_identity.getDefaultLowLatency();
    parameters.hostApiSpecificStreamInfo = nullptr;

    PaStream* stream = nullptr;
    const PaError result = portAudio().openStream(&stream, nullptr, &parameters, format->getSampleRate(),
                                                  static_cast<unsigned long>(m_framesPerBuffer), paClipOff,
                                                  &CAudioOutDevice::paStreamCallback, this);
    if (result != paNoError)
        throw CPortaudioException(result);
    m_stream = stream;
    // fillBuffer reads the frame size and the format without the device lock; both are set before
    // play, which needs that lock, can start the stream.
    m_bytesPerFrame = format->getBytesPerSample() * format->getChannels();
    m_opened = true;
    m_framesPerBuffer = format->getSampleRate() / 1000;
}

void CAudioOutDevice::close() {
    // Held throughout, so that no play starts the stream again between the
    // stop and the close.
    CLock lock(m_deviceLock);
    if (!isOpened()) {
        // A stream of an ended session is gone already.
        m_opened = false;
        return;
    }
    if (m_state.load() == 1)
        stop();
    if (PaStream* stream = currentStream()) {
        const PaError result = portAudio().closeStream(stream);
        if (result != paNoError)
            throw CPortaudioException(result);
    }
    m_stream = nullptr;
    m_format = nullptr;
    m_opened = false;
}

bool CAudioOutDevice::isOpened() {
    CLock lock(m_deviceLock);
    // Unlike on the input device, opened does not mean running: a stream that is paused or not yet
    // started counts too.
    return currentStream() && m_opened;
}

int32_t CAudioOutDevice::getState() const {
    return m_state.load();
}

double CAudioOutDevice::getElapsedTime() {
    CLock lock(m_deviceLock);
    if (m_state.load() != 1)
        return m_elapsedBeforePause;
    // A stream closed by a refresh has no clock left to read.
    PaStream* stream = currentStream();
    return stream ? portAudio().getStreamTime(stream) - m_playStart + m_elapsedBeforePause : m_elapsedBeforePause;
}

double CAudioOutDevice::getVolume() const {
    return m_volume.load();
}

void CAudioOutDevice::setVolume(double volume) {
    m_volume.store(volume);
}

void CAudioOutDevice::play() {
    CLock lock(m_deviceLock);
    if (m_state.load() == 1)
        return;
    PaStream* stream = currentStream();
    if (!stream)
        return;
    // The stream clock runs on through pauses, so each start is noted anew and earlier time is
    // carried in m_elapsedBeforePause. Started at 10.0 s and paused at 12.5 s, that field holds
    // 2.5; resumed at 20.0 s, the elapsed time at 21.0 s is 21.0 - 20.0 + 2.5 = 3.5.
    m_playStart = portAudio().getStreamTime(stream);
    // Set before startStream, as PortAudio can ask for the first buffers before that call returns,
    // and fillBuffer gives silence in any state but 1.
    m_state.store(1);
    const PaError result = portAudio().startStream(stream);
    if (result != paNoError)
        throw CPortaudioException(result);
}

void CAudioOutDevice::stop() {
    CLock lock(m_deviceLock);
    const int32_t state = m_state.load();
    if (state == 0)
        return;
    m_elapsedBeforePause = 0.0;
    // Pausing has already aborted the stream, and PortAudio answers with an error when a stopped
    // stream is stopped again.
    if (state != 2) {
        PaStream* stream = currentStream();
        if (!stream)
            return;
        const PaError result = portAudio().stopStream(stream);
        if (result != paNoError)
            throw CPortaudioException(result);
    }
    m_state.store(0);
    // Taken only after stopStream has returned: that call waits for a running fillBuffer, which
    // needs this lock, so holding it earlier could hang both threads.
    CLock bufferLock(m_bufferLock);
    m_playBuffer->clear();
}

void CAudioOutDevice::pause() {
    CLock lock(m_deviceLock);
    if (m_state.load() == 2)
        return;
    // Read before the state changes: in state 2 getElapsedTime would return the old
    // m_elapsedBeforePause and lose the time since the last play.
    m_elapsedBeforePause = getElapsedTime();
    m_state.store(2);
    const PaError result = portAudio().abortStream(currentStream());
    if (result != paNoError)
        throw CPortaudioException(result);
}

int64_t CAudioOutDevice::getBufferedSize() {
    CLock lock(m_bufferLock);
    return m_playBuffer->getSize();
}

void CAudioOutDevice::write(const void* data, uint32_t byteCount) {
    // The queue is given a signed 32-bit count; 0x80000000 would become negative in the cast
    // below.
    if (byteCount > 0x7FFFFFFFu)
        throw CInvalidArgError(String(L"byteCount"), String(L"CAudioOutDevice::write"), this);
    // The buffer lock alone is enough here, so a caller can go on queueing while stop waits for
    // PortAudio under the device lock.
    CLock lock(m_bufferLock);
    m_playBuffer->write(data, static_cast<int32_t>(byteCount));
}

int32_t CAudioOutDevice::getMediaAPI() const {
    return m_identity.getMediaAPI();
}

String CAudioOutDevice::toString() const {
    return m_identity.describe();
}

int CAudioOutDevice::paStreamCallback(const void* input, void* output, unsigned long frameCount,
                                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* userData) {
    try {
        return static_cast<CAudioOutDevice*>(userData)->fillBuffer(input, output, frameCount);
    } catch (...) {
        return paContinue;
    }
}

int CAudioOutDevice::fillBuffer(const void*, void* output, unsigned long frameCount) {
    CLock lock(m_bufferLock);
    const uint32_t byteCount = static_cast<uint32_t>(m_bytesPerFrame) * static_cast<uint32_t>(frameCount);
    // Zero is silence for signed samples, so whatever the queue cannot fill stays silent: if 800
    // of 2048 bytes are read, the other 1248 remain zero, and the gain covers just the 800.
    std::memset(output, 0, byteCount);
    if (m_state.load() == 1 && m_playBuffer->getSize() > 0) {
        const int32_t n = m_playBuffer->readBuffer(output, static_cast<int32_t>(byteCount));
        const double volume = m_volume.load();
        if (n > 0 && (volume < 1.0 || volume > 1.0))
            applyGain(output, static_cast<uint32_t>(n), m_format.get(), volume);
    }
    // Returned for an empty queue too, so the stream keeps asking for buffers and bytes written
    // later are heard without another play.
    return paContinue;
}

PaStream* CAudioOutDevice::currentStream() const {
    if (m_stream && !m_identity.isCurrent())
        m_stream = nullptr;
    return m_stream;
}

} // namespace win32
} // namespace media
} // namespace kivo
