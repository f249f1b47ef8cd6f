// The Windows calls about drives and volumes that the disk file system and
// its volumes need. The volume functions that older systems lack are looked
// up in kernel32 once, by the constructor; an operation that needs a
// missing one answers empty instead of failing. Immutable after
// construction, so it carries no lock.
#pragma once

#include "kivo/CObject.h"
#include "kivo/String.h"

#include <windows.h>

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

    // Whether the system can name volumes by GUID.
    bool hasVolumeNames() const;

    // The GUID name (\\?\Volume{...}\) of the volume mounted at mountPath;
    // the null string when the system cannot name volumes or the call fails,
    // leaving the system's last error as the call set it.
    String getVolumeNameForVolumeMountPoint(const String& mountPath) const;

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
