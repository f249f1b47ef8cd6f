// The audio system over PortAudio: PortAudio runs while the service exists,
// and the device lists are built on first use and kept until a refresh.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/media/win32/IWin32System.h"

namespace kivo {
namespace media {
namespace win32 {

class CSystem : public CObject, public virtual IWin32System {
public:
    // Starts PortAudio; its failure raises CPortaudioException.
    CSystem();
    // Releases the devices (closing their streams), then stops PortAudio.
    ~CSystem() override;

    void refresh() override;
    P<IArray> getAudioInDevices() override;
    P<IArray> getAudioOutDevices() override;
    P<IAudioInDevice> getAudioInSystemDefault() override;
    P<IAudioOutDevice> getAudioOutSystemDefault() override;

private:
    // Appends a device for each PortAudio device with channels in the list's
    // direction; a failing device ends the walk, keeping those before it.
    void buildList(IArray* list, bool input);

    P<IArray> m_inDevices;
    P<IArray> m_outDevices;
    // Guards the lists against a concurrent first use or refresh.
    CMutexHolder m_lock;
};

} // namespace win32
} // namespace media
} // namespace kivo
