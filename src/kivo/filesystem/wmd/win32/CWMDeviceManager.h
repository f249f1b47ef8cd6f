// One thread's connection to Windows Media Device Manager, with devices
// listed as the players report them (storages not turned into devices).
#pragma once

#include "kivo/CObject.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDeviceManager : public CObject {
public:
    // Raises CWMDError when the device manager cannot be made, has no
    // IWMDeviceManager2 or refuses the enumeration preference.
    CWMDeviceManager();

    // The caller's reference; null when absent.
    virtual IWMDeviceManager2* getDeviceManager();

private:
    kivo::win32::TComPointer<IWMDeviceManager2> m_root;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
