// The volume of one WPD device: its id is the device id, its one mount
// point the device root. Keeps the device object alive after the file
// system has let the device go.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/imaging/IImagingDevice.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

namespace kivo {
namespace imaging {
namespace win32 {

class CWpdFileSystemVolume : public CObject, public virtual IFileSystemVolume {
public:
    CWpdFileSystemVolume(IPortableDeviceManager* deviceManager, const P<IImagingDevice>& device);

    String getId() override;
    // The device name.
    String getLabel() override;
    P<IConstEnum> getMountURIEnum() override;
    // Unknown: all bits set.
    uint64_t getFreeSpace() override;
    String getDeviceName() override;
    // The URI must be a "wpd" URI of this device; otherwise CWpdImagingError.
    String getPhysicalSerialNumber(const IURI* uri) override;

private:
    kivo::win32::TComPointer<IPortableDeviceManager> m_deviceManager;
    P<IImagingDevice> m_device;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
