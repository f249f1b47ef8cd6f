/*
 * Runs PortAudio and hands out lists of its input and output devices. The list getters fill an
 * empty list through buildList while holding the lock, and the system default getters pick from
 * those lists with lastDefault. A refresh empties both lists and restarts PortAudio, so that the
 * next request walks the devices anew.
 */
#include "kivo/media/win32/CSystem.h"

#include "kivo/CArray.h"
#include "kivo/CLock.h"
#include "kivo/Cast.h"
#include "kivo/media/win32/CAudioInDevice.h"
#include "kivo/media/win32/CAudioOutDevice.h"
#include "kivo/media/win32/CPortaudioException.h"
#include "kivo/media/win32/PortAudioFunctions.h"

namespace kivo {
namespace media {
namespace win32 {

namespace {

// The last default device with a supported format: every host interface has
// a default of its own, and the latest in PortAudio's order wins.
template <class Device>
P<Device> lastDefault(const P<IArray>& devices) {
    P<Device> found;
    for (int32_t i = 0; i < devices->getCount(); ++i) {
        Device* device = cast<Device>(devices->get(i));
        // The walk goes on after a match: with usable defaults at positions 1 and 4, the one at 4
        // is returned. An entry that is not a Device is passed over.
        if (device && device->isSystemDefault() && device->getSupportedAudioFormats()->getCount() > 0)
            found = device;
    }
    return found;
}

} // namespace

CSystem::CSystem() : m_inDevices(createArray()), m_outDevices(createArray()) {
    // If this raises, the destructor does not run, so a PortAudio that failed to start is not
    // terminated.
    startPortAudio();
}

CSystem::~CSystem() {
    m_inDevices->clear();
    m_outDevices->clear();
    // Nothing to tell at teardown: PortAudio ends with the process anyway.
    terminatePortAudio();
}

void CSystem::refresh() {
    CLock lock(m_lock);
    // The lists let go of their devices while the session that these belong to still runs.
    m_inDevices->clear();
    m_outDevices->clear();
    PaError result = terminatePortAudio();
    // On this failure PortAudio is not started again and both lists stay empty.
    if (result != paNoError)
        throw CPortaudioException(result);
    startPortAudio();
}

P<IArray> CSystem::getAudioInDevices() {
    CLock lock(m_lock);
    // An empty list counts as not yet built, so without such devices every call walks PortAudio's
    // devices again.
    if (m_inDevices->getCount() == 0)
        buildList(m_inDevices, true);
    return m_inDevices;
}

P<IArray> CSystem::getAudioOutDevices() {
    CLock lock(m_lock);
    if (m_outDevices->getCount() == 0)
        buildList(m_outDevices, false);
    return m_outDevices;
}

P<IAudioInDevice> CSystem::getAudioInSystemDefault() {
    return lastDefault<IAudioInDevice>(getAudioInDevices());
}

P<IAudioOutDevice> CSystem::getAudioOutSystemDefault() {
    return lastDefault<IAudioOutDevice>(getAudioOutDevices());
}

void CSystem::buildList(IArray* list, bool input) {
    const PaDeviceIndex count = portAudio().getDeviceCount();
    // PortAudio reports errors as negative counts. A count of -1 is not raised and leaves the list
    // empty, since the loop below does not run.
    if (count < -1)
        throw CPortaudioException(count);
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = portAudio().getDeviceInfo(i);
        if (!info)
            continue;
        // The device is given PortAudio's index, not its place in the list: if device 0 only
        // records and device 1 only plays, the output list holds device 1 at position 0.
        if (input && info->maxInputChannels > 0)
            list->add(make<CAudioInDevice>(info, i));
        else if (!input && info->maxOutputChannels > 0)
            list->add(make<CAudioOutDevice>(info, i));
    }
}

} // namespace win32
} // namespace media
} // namespace kivo
