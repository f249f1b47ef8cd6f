/*
 * Records from one PortAudio input stream. Opening also starts the stream, and from then on
 * PortAudio's thread enters paStreamCallback, which passes each buffer to processBuffer. The
 * recording state only decides whether a buffer gets the gain and goes out as audio data. Where
 * both locks are needed, the stream lock is taken before the device lock, and a stream is stopped
 * or closed only with the device lock free. open calls isOpened with the stream lock held, so that
 * lock has to be re-entrant.
 */
#include "kivo/media/win32/CAudioInDevice.h"

#include "kivo/CArray.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CLock.h"
#include "kivo/media/AudioSamples.h"
#include "kivo/media/win32/CAudioFormatHelper.h"
#include "kivo/media/win32/CPortaudioException.h"
#include "kivo/media/win32/PortAudioFunctions.h"

#include <vector>

namespace kivo {
namespace media {
namespace win32 {

CAudioInDevice::CAudioInDevice(const PaDeviceInfo* info, int32_t deviceIndex)
    : m_identity(info, deviceIndex, CAudioDeviceIdentity::kInput), m_state(0), m_stream(nullptr), m_volume(1.0),
      m_framesPerBuffer(512), m_bytesPerFrame(0), m_recordingStart(0.0), m_callbackThread() {}

CAudioInDevice::~CAudioInDevice() {
    if (PaStream* stream = currentStream())
        abortAndCloseStream(stream);
}

String CAudioInDevice::getName() const {
    return m_identity.getName();
}

int32_t CAudioInDevice::getDeviceIndex() const {
    return m_identity.getIndex();
}

P<IArray> CAudioInDevice::getSupportedAudioFormats() {
    return m_identity.getSupportedFormats();
}

P<CAudioFormat> CAudioInDevice::findBestFittingAudioFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channels) {
    return m_identity.findBestFittingFormat(sampleRate, bytesPerSample, channels);
}

P<CAudioFormat> CAudioInDevice::getAudioFormat() const {
    CLock lock(m_deviceLock);
    return m_format;
}

bool CAudioInDevice::isSystemDefault() const {
    return m_identity.isSystemDefault();
}

void CAudioInDevice::open(CAudioFormat* format) {
    if (!format)
        throw CInvalidArgError(String(L"format"), String(L"CAudioInDevice::open"), this);
    CLock streamLock(m_streamLock);
    if (isOpened())
        return;
    m_identity.checkCurrent();
    {
        CLock lock(m_deviceLock);
        m_format = format;
    }
    PaStreamParameters parameters = {};
    parameters.device = m_identity.getIndex();
    parameters.channelCount = format->getChannels();
    parameters.sampleFormat = CAudioFormatHelper::sampleFormatOf(format->getBits());
    parameters.suggestedLatency = m_identity.getDefaultLowLatency();
    parameters.hostApiSpecificStreamInfo = nullptr;

    // No stream is active at this point, yet one may still be held: ended by a listener's refusal,
    // or opened but never started. It is closed before its pointer is overwritten, as PortAudio
    // would otherwise keep it open.
    PaStream* ended;
    {
        CLock lock(m_deviceLock);
        ended = currentStream();
    }
    if (ended) {
        stopAndClose(ended);
        CLock lock(m_deviceLock);
        m_stream = nullptr;
    }

    PaStream* stream = nullptr;
    PaError result = portAudio().openStream(&stream, &parameters, nullptr, format->getSampleRate(),
                                            static_cast<unsigned long>(m_framesPerBuffer), paClipOff,
                                            &CAudioInDevice::paStreamCallback, this);
    if (result != paNoError)
        throw CPortaudioException(result);
    {
        // Filled in before startStream, because the first callback may arrive before that call
        // returns and takes its byte count from m_bytesPerFrame.
        CLock lock(m_deviceLock);
        m_stream = stream;
        m_bytesPerFrame = format->getChannels() * format->getBytesPerSample();
        m_framesPerBuffer = format->getSampleRate() / 1000;
    }
    // If starting fails, the stream stays in m_stream: isOpened answers false for it, and the next
    // open or close closes it.
    result = portAudio().startStream(stream);
    if (result != paNoError)
        throw CPortaudioException(result);
}

void CAudioInDevice::close() {
    // Recording ends before the wait for the stream lock, so that audio data does not go on
    // flowing during that wait. If closing then raises, recording stays off while the stream and
    // the format are kept.
    if (getState() == 1)
        stopRecording();
    CLock streamLock(m_streamLock);
    PaStream* stream;
    {
        CLock lock(m_deviceLock);
        stream = currentStream();
    }
    // Outside the device lock: stopping waits for a running callback, which
    // may itself wait for the device lock.
    if (stream)
        stopAndClose(stream);
    CLock lock(m_deviceLock);
    m_stream = nullptr;
    m_format = nullptr;
}

bool CAudioInDevice::isOpened() {
    std::optional<CLock> streamLock = lockStream();
    CLock lock(m_deviceLock);
    PaStream* stream = currentStream();
    if (!stream)
        return false;
    const PaError result = portAudio().isStreamActive(stream);
    if (result < 0)
        throw CPortaudioException(result);
    return result == 1;
}

int32_t CAudioInDevice::getState() const {
    return m_state.load();
}

double CAudioInDevice::getElapsedTime() {
    std::optional<CLock> streamLock = lockStream();
    CLock lock(m_deviceLock);
    if (m_state.load() != 1)
        return 0.0;
    // A stream closed by a refresh has no clock left to read.
    PaStream* stream = currentStream();
    return stream ? portAudio().getStreamTime(stream) - m_recordingStart : 0.0;
}

double CAudioInDevice::getVolume() const {
    return m_volume.load();
}

void CAudioInDevice::setVolume(double volume) {
    m_volume.store(volume);
}

void CAudioInDevice::startRecording() {
    std::optional<CLock> streamLock = lockStream();
    CLock lock(m_deviceLock);
    if (m_state.load() == 1)
        return;
    PaStream* stream = currentStream();
    // The stream clock runs independently of recording, so its reading is kept and subtracted
    // later: started at 3.0 s and read at 5.5 s gives 2.5 s.
    m_recordingStart = stream ? portAudio().getStreamTime(stream) : 0.0;
    m_state.store(1);
}

// Takes the device lock alone, as processBuffer calls it: waiting here for the stream lock could
// hang against a close that holds it while PortAudio waits for this callback. The stream itself is
// left running, so levels keep arriving.
void CAudioInDevice::stopRecording() {
    CLock lock(m_deviceLock);
    m_state.store(0);
}

void CAudioInDevice::addListener(IAudioInDeviceListener* listener) {
    m_listeners.add(listener);
}

void CAudioInDevice::addOwnedListener(IAudioInDeviceListener* listener) {
    m_listeners.addOwned(listener);
}

bool CAudioInDevice::removeListener(IAudioInDeviceListener* listener) {
    return m_listeners.remove(listener);
}

int32_t CAudioInDevice::getMediaAPI() const {
    return m_identity.getMediaAPI();
}

String CAudioInDevice::toString() const {
    return m_identity.describe();
}

int CAudioInDevice::paStreamCallback(const void* input, void* output, unsigned long frameCount,
                                     const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                                     void* userData) {
    // Nothing may leave into PortAudio's thread.
    try {
        return static_cast<CAudioInDevice*>(userData)->processBuffer(input, output, frameCount, timeInfo,
                                                                     statusFlags);
    } catch (...) {
        return paContinue;
    }
}

int CAudioInDevice::processBuffer(const void* input, void*, unsigned long frameCount,
                                  const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags) {
    CLock lock(m_callbackLock);
    m_callbackThread.store(std::this_thread::get_id());
    // Clears the thread id on every way out, exceptions included, and before the callback lock is
    // released, since leave is declared after lock. lockStream relies on the id: a stale one would
    // let that thread skip the stream lock outside a callback.
    struct Leave {
        std::atomic<std::thread::id>& thread;
        ~Leave() { thread.store(std::thread::id()); }
    } leave{m_callbackThread};
    // Read without the device lock; open and close change the format only while no callback can
    // run.
    CAudioFormat* format = m_format.get();
    if (!input || !format)
        return paContinue;
    // The gain works on PortAudio's own buffer: the listeners get it amplified.
    void* data = const_cast<void*>(input);
    // For 16-bit stereo a frame is 4 bytes, so 512 frames make 2048 bytes.
    const uint32_t byteCount = static_cast<uint32_t>(m_bytesPerFrame) * static_cast<uint32_t>(frameCount);
    const std::vector<P<IAudioInDeviceListener>> listeners = m_listeners.snapshotFromFirst();
    if (m_state.load() == 1) {
        const double volume = m_volume.load();
        // A volume of exactly 1.0 skips the pass over the samples, as does NaN, which is neither
        // below nor above 1.0.
        if (volume < 1.0 || volume > 1.0)
            applyGain(data, byteCount, format, volume);
        for (const P<IAudioInDeviceListener>& listener : listeners) {
            // Stays false when the listener is not called, so one removed since the snapshot does
            // not end the stream.
            bool refused = false;
            m_listeners.callIfListed(listener.get(), [&](IAudioInDeviceListener* called) {
                refused = !called->onAudioData(data, static_cast<int>(byteCount));
            });
            // The first refusal ends the work on this buffer: listeners further on do not get it,
            // and its levels are not reported.
            if (refused) {
                stopRecording();
                return paAbort;
            }
        }
    }
    // Computed after the gain, so the levels follow the volume while recording and show the raw
    // input otherwise.
    P<CVolumeInfo> levels = computeVolumeInfo(data, byteCount, format);
    for (const P<IAudioInDeviceListener>& listener : listeners) {
        m_listeners.callIfListed(listener.get(),
                                 [&](IAudioInDeviceListener* called) { called->onVolumeInfo(levels.get()); });
    }
    return paContinue;
}

PaStream* CAudioInDevice::currentStream() const {
    if (m_stream && !m_identity.isCurrent())
        m_stream = nullptr;
    return m_stream;
}

std::optional<CLock> CAudioInDevice::lockStream() const {
    if (m_callbackThread.load() == std::this_thread::get_id())
        return std::nullopt;
    return std::optional<CLock>(std::in_place, m_streamLock);
}

void CAudioInDevice::stopAndClose(PaStream* stream) {
    PaError result = portAudio().isStreamStopped(stream);
    if (result < 0)
        throw CPortaudioException(result);
    // A stream that the callback ended with paAbort is inactive but not yet stopped for PortAudio,
    // so it takes the stopStream step as well.
    if (result == 0) {
        result = portAudio().stopStream(stream);
        if (result < 0)
            throw CPortaudioException(result);
    }
    result = portAudio().closeStream(stream);
    if (result != paNoError)
        throw CPortaudioException(result);
}

} // namespace win32
} // namespace media
} // namespace kivo
