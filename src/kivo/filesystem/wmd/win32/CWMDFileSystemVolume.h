// A media player as a volume of the media-player file system: its id is
// "wmdfs:" and the device id, its one mount point the device's root URI.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/filesystem/wmd/win32/IWMDevice.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileSystemVolume : public CObject, public virtual IFileSystemVolume {
public:
    explicit CWMDFileSystemVolume(const P<IWMDevice>& device);

    String getId() override;
    String getLabel() override;
    P<IConstEnum> getMountURIEnum() override;
    uint64_t getFreeSpace() override;
    String getDeviceName() override;
    // Raises CWMDError unless the URI is an absolute "wmd" URI of this device.
    String getPhysicalSerialNumber(const IURI* uri) override;

private:
    P<IWMDevice> m_device;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
