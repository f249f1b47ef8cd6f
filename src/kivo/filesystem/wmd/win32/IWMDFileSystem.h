// The file system of media players reached through Windows Media Device
// Manager; serves "wmd" URIs and "wmdfs:" volume ids, and lists its devices.
#pragma once

#include "kivo/IFileSystem.h"
#include "kivo/P.h"
#include "kivo/filesystem/wmd/win32/IWMDevice.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class IWMDFileSystem : public virtual IFileSystem {
public:
    // The media players, and the plain drives unless they are hidden.
    virtual int getDeviceCount() = 0;
    // A new device object of a listed id (in any letter case); null otherwise.
    virtual P<IWMDevice> getDeviceById(const String& id) = 0;
    // The media players first, then the plain drives, hidden or not.
    virtual P<IWMDevice> getDevice(int index) = 0;
    virtual bool getHideMassStorageDevices() = 0;
    // Changes no list and tells no listener.
    virtual void setHideMassStorageDevices(bool hide) = 0;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem

template <class I> P<I> createGlobalInstance();
// The registry's media-player file system instance, so both keys hold one object.
template <> P<filesystem::wmd::win32::IWMDFileSystem>
createGlobalInstance<filesystem::wmd::win32::IWMDFileSystem>();

} // namespace kivo
