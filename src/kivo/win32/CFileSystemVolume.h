// One disk volume of the local machine, named by the path it was made from:
// a volume GUID name when made from an "osfs:" id, else a mount path. It
// keeps nothing else and asks the system on every call, so it follows the
// volume's label, free space and mount points; the operations that take a
// URI answer for that URI's drive, whatever volume the object names.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/CVolumeManager.h"
#include "kivo/win32/IWin32FileSystemVolume.h"

#include <windows.h>

namespace kivo {

class IURI;

namespace win32 {

class CFileSystemVolume : public CObject, public virtual IWin32FileSystemVolume {
public:
    // idOrPath: an "osfs:" id or a mount path such as C:\.
    explicit CFileSystemVolume(const String& idOrPath);
    // The same over the volume functions of kernel, which may lack them.
    CFileSystemVolume(const String& idOrPath, HMODULE kernel);
    ~CFileSystemVolume() override;
    static P<CFileSystemVolume> create(const String& idOrPath);

    // "osfs:" and the volume's GUID name, or its path where the system has
    // no name for it. A mount path that does not exist raises CFileNotFoundError.
    String getId() override;
    String getLabel() override;
    P<IConstEnum> getMountURIEnum() override;
    uint64_t getFreeSpace() override;
    // The friendly name of the device that holds the volume's disk; "" when
    // the device tree does not tell.
    String getDeviceName() override;
    // Null when the URI names no drive letter.
    String getPhysicalSerialNumber(const IURI* uri) override;

    uint64_t getFreeSpaceAvailableToCaller() override;
    bool isRemovable(const IURI* uri) override;
    // True for every URI with a host.
    bool isRemote(const IURI* uri) override;
    bool isCDROM(const IURI* uri) override;
    // DRIVE_UNKNOWN (0) for a URI without a drive letter.
    uint32_t getDriveType(const IURI* uri) override;

    // The GUID name of the volume's path; the null string when the system gives none.
    String getVolumeName() const;
    // The native drive root (C:\) of a "file" or "shellid" URI; the null
    // string when it has none. Other schemes raise CURITypeNotSupportedError.
    static String getDriveRootPath(const IURI* uri);

private:
    String m_volumePath;
    CVolumeManager m_volumeManager;
};

} // namespace win32
} // namespace kivo
