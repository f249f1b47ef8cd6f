/*
 * Keeps what a device object has to know of its PortAudio device once PortAudio's own records are
 * gone. The constructor copies the record, takes over the name and notes the number of the running
 * session. A format probe compares that number with the current one first, while the copied facts
 * and a list already probed stay readable after the session has ended.
 */
#include "kivo/media/win32/CAudioDeviceIdentity.h"

#include "kivo/CArray.h"
#include "kivo/CStringFormat.h"
#include "kivo/media/CMediaException.h"
#include "kivo/media/win32/CAudioFormatHelper.h"
#include "kivo/media/win32/MediaAPI.h"
#include "kivo/media/win32/PortAudioFunctions.h"

namespace kivo {
namespace media {
namespace win32 {

CAudioDeviceIdentity::CAudioDeviceIdentity(const PaDeviceInfo* info, int32_t index, Direction direction)
    : m_info(*info), m_index(index), m_direction(direction), m_name(nullptr), m_mediaApi(0),
      m_systemDefault(false), m_session(portAudioSession()), m_supportedFormats(createArray()) {
    // The name's memory belongs to PortAudio and goes with its session, so the copied pointer is
    // cleared; the text is kept in m_name instead.
    m_info.name = nullptr;
    if (direction == kInput)
        m_name = String::wideFromUTF8(reinterpret_cast<const unsigned char*>(info->name), -1);
    else
        m_name = String::fromCodePage(info->name);
    m_mediaApi = hostApiToMediaAPI(info->hostApi);
    const PaHostApiInfo* host = portAudio().getHostApiInfo(info->hostApi);
    if (!host)
        throw CMediaException(String(L"Could not retrieve host info"));
    // PortAudio gives a host interface's defaults as global device indexes, so they compare
    // directly with index. An interface without a default gives paNoDevice, -1, which equals no
    // listed index.
    m_systemDefault = index == (direction == kInput ? host->defaultInputDevice : host->defaultOutputDevice);
}

int32_t CAudioDeviceIdentity::getMaxChannels() const {
    return m_direction == kInput ? m_info.maxInputChannels : m_info.maxOutputChannels;
}

double CAudioDeviceIdentity::getDefaultLowLatency() const {
    return m_direction == kInput ? m_info.defaultLowInputLatency : m_info.defaultLowOutputLatency;
}

bool CAudioDeviceIdentity::isCurrent() const {
    return m_session == portAudioSession();
}

void CAudioDeviceIdentity::checkCurrent() const {
    if (!isCurrent())
        throw CMediaException(String(L"The audio device was listed before the audio system was last refreshed"));
}

String CAudioDeviceIdentity::describe() const {
    CStringFormat format(String(m_systemDefault ? L"ID: %d - %s (Max. channels: %d API: %s) [DEFAULT]"
                                                : L"ID: %d - %s (Max. channels: %d API: %s)"));
    format.doInt(m_index, true);
    format.doString(m_name);
    format.doInt(getMaxChannels(), true);
    format.doString(getMediaAPIName(m_mediaApi));
    return format.toString();
}

P<IArray> CAudioDeviceIdentity::getSupportedFormats() {
    // The session is checked only when a probe is due: a non-empty list is returned even after a
    // refresh, whereas a device that accepted no format probes again, and can raise, on every
    // call.
    if (m_supportedFormats->getCount() == 0) {
        checkCurrent();
        m_supportedFormats = m_direction == kInput
            ? CAudioFormatHelper::getSupportedInputFormats(&m_info, m_index)
            : CAudioFormatHelper::getSupportedOutputFormats(&m_info, m_index);
    }
    return m_supportedFormats;
}

P<CAudioFormat> CAudioDeviceIdentity::findBestFittingFormat(int32_t sampleRate, int32_t bytesPerSample,
                                                            int32_t channels) {
    return CAudioFormatHelper::findBestFittingAudioFormat(getSupportedFormats()->createConstEnum(), sampleRate,
                                                          bytesPerSample, channels);
}

} // namespace win32
} // namespace media
} // namespace kivo
