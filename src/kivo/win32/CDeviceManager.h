// A few questions about the device tree: which device presents a volume,
// which device is another's parent, and what a device's text properties
// are. Works over setupapi and cfgmgr32, bound at run time; where they are
// missing every query answers that nothing was found. Nothing here throws.
// Made, used and destroyed within one call: it has no lock.
#pragma once

#include "kivo/CMemoryBlock.h"
#include "kivo/CObject.h"
#include "kivo/String.h"
#include "kivo/win32/DeviceSetupFunctions.h"

#include <cstdint>

namespace kivo {
namespace win32 {

class CDeviceManager : public CObject {
public:
    // The platform's volume device-interface class.
    static const GUID kVolumeInterfaceClass;

    // The volume GUID name of a device-interface path taken as a mount
    // point; the null string when it names no volume.
    using VolumeNameLookup = String (*)(const String& mountPath);

    // Opens the set of present devices with an interface of interfaceClass.
    explicit CDeviceManager(const GUID& interfaceClass);
    // The same over the given functions and volume-name lookup.
    CDeviceManager(const GUID& interfaceClass, const DeviceSetupFunctions& functions,
                   VolumeNameLookup volumeNameOf);
    ~CDeviceManager() override;

    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    // The device of the set's volume interface whose path names the volume
    // volumeName (\\?\Volume{...}\), compared exactly.
    bool findVolumeDevice(SP_DEVINFO_DATA& device, const String& volumeName);
    bool getParentDevice(SP_DEVINFO_DATA& parent, const SP_DEVINFO_DATA& child);
    // A plain-string (REG_SZ) property of the device, one of the SPDRP
    // codes; the null string for any other type or when it cannot be read.
    String getDeviceRegistryProperty(const SP_DEVINFO_DATA& device, uint32_t property);

    bool getDeviceInterfacePath(String& path, SP_DEVINFO_DATA& device, SP_DEVICE_INTERFACE_DATA& deviceInterface);
    // Opens the device instance into the set.
    bool openDeviceInfo(SP_DEVINFO_DATA& device, DEVINST instance);
    bool readDeviceRegistryProperty(CMemoryBlock& value, DWORD& valueType, const SP_DEVINFO_DATA& device,
                                    uint32_t property);

private:
    bool isOpen() const { return m_set != INVALID_HANDLE_VALUE; }

    DeviceSetupFunctions m_functions;
    VolumeNameLookup m_volumeNameOf;
    HDEVINFO m_set;
};

// The name of the device that holds the disk of the volume volumeGuidName:
// the volume's device, its "DiskDrive" parent and that disk's parent, whose
// friendly name counts when it is longer than three characters. Empty when
// any step finds nothing.
String getVolumeDeviceName(CDeviceManager& devices, const String& volumeGuidName);

} // namespace win32
} // namespace kivo
