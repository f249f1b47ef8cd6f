// The Windows calls about drives and volumes that the disk file system and
// its volumes need. The volume functions that older systems lack are looked
// up in kernel32 once, by the constructor; an operation that needs a
// missing one answers empty instead of failing. Immutable after
// construction, so it carries no lock.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IConstEnum.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <cstdint>

namespace kivo {
namespace win32 {

class CVolumeManager : public CObject {
public:
    // Binds from the system's kernel32.dll.
    CVolumeManager();
    // Binds from module; a null module, or one without these entries,
    // leaves the functions missing.
    explicit CVolumeManager(HMODULE module);

    // path with a final "\": a final "/" becomes "\", and "\" is appended
    // to a text that ends with neither (the empty text gives "\").
    static String ensureTrailingBackslash(const String& path);

    // The drive roots (A:\, C:\ ...) as strings.
    P<IConstEnum> getLogicalDriveStrings() const;

    // The drive type of the path's first character taken as a drive letter
    // (a leading "/" of a URI path is skipped): C:\Windows and /C:/ ask for C:\.
    uint32_t getDriveType(const String& path) const;
    bool isCDROM(const String& path) const;
    bool isRemote(const String& path) const;
    // Removable media, or a disk on a bus that is unplugged in use (USB,
    // FireWire, Fibre Channel, SD, MMC), or a DRIVE_REMOVABLE drive. Raises
    // the storage-query error when the drive cannot be asked.
    bool isRemovable(const String& path) const;

    // The free bytes of the volume that holds path; either output may be null.
    void getDiskFreeSpace(const String& path, uint64_t* availableToCaller, uint64_t* totalFree) const;
    static String getVolumeLabel(const String& root);
    // The mount path (C:\, C:\mnt\data\) of the volume holding path; the null
    // string when the system cannot tell.
    String getVolumePathName(const String& path) const;

    // Whether the system can name volumes by GUID.
    bool hasVolumeNames() const;

    // The GUID name (\\?\Volume{...}\) of the volume mounted at mountPath;
    // the null string when the system cannot name volumes or the call fails,
    // leaving the system's last error as the call set it.
    String getVolumeNameForVolumeMountPoint(const String& mountPath) const;
    // The mount paths of a volume; null when the system lacks the function.
    P<IConstEnum> getVolumePathNamesForVolumeName(const String& volumeName) const;
    // The GUID names of every volume; null when the system cannot search.
    P<IConstEnum> enumerateVolumeNames() const;

    // Fills buffer with the storage-device descriptor of the path's drive,
    // which must be an upper-case letter.
    static void getStorageDeviceDescriptor(const String& path, void* buffer, uint32_t size);
    // The serial number of the disk of the path's drive; empty when the disk
    // reports none.
    static String getPhysicalSerialNumber(const String& path);
    // Hexadecimal text in which every four digits encode two printable
    // characters in swapped order (4A4B is KJ); any other text unchanged.
    static String decodeSerialNumber(const String& text);

private:
    using GetDiskFreeSpaceExWFunction = BOOL(WINAPI*)(LPCWSTR directory, PULARGE_INTEGER availableToCaller,
                                                      PULARGE_INTEGER total, PULARGE_INTEGER totalFree);
    using GetVolumeNameForVolumeMountPointWFunction = BOOL(WINAPI*)(LPCWSTR mountPoint, LPWSTR volumeName,
                                                                    DWORD length);
    using GetVolumePathNameWFunction = BOOL(WINAPI*)(LPCWSTR path, LPWSTR mountPath, DWORD length);
    using FindFirstVolumeWFunction = HANDLE(WINAPI*)(LPWSTR volumeName, DWORD length);
    using FindNextVolumeWFunction = BOOL(WINAPI*)(HANDLE search, LPWSTR volumeName, DWORD length);
    using FindVolumeCloseFunction = BOOL(WINAPI*)(HANDLE search);
    using GetVolumePathNamesForVolumeNameWFunction = BOOL(WINAPI*)(LPCWSTR volumeName, LPWCH mountPaths,
                                                                   DWORD length, PDWORD needed);

    GetDiskFreeSpaceExWFunction m_getDiskFreeSpaceExW;
    GetVolumeNameForVolumeMountPointWFunction m_getVolumeNameForVolumeMountPointW;
    GetVolumePathNameWFunction m_getVolumePathNameW;
    FindFirstVolumeWFunction m_findFirstVolumeW;
    FindNextVolumeWFunction m_findNextVolumeW;
    FindVolumeCloseFunction m_findVolumeClose;
    GetVolumePathNamesForVolumeNameWFunction m_getVolumePathNamesForVolumeNameW;
};

} // namespace win32
} // namespace kivo
