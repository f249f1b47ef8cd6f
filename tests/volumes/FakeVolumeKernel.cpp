// The volume functions of a kernel32 of the tests' own, for the volume
// manager to bind in place of the system's: a fixed set of volumes that
// Wine cannot show (a volume mounted in a folder, one without mount points,
// one whose mount points cannot be read), and "path not found" for every
// other path, as Windows answers for a missing folder.
//
//   \\?\Volume{c}\  mounted at C:\
//   \\?\Volume{d}\  mounted at C:\mnt\data\ and at D:
//   \\?\Volume{e}\  mounted nowhere
//   \\?\Volume{f}\  its mount points fail with ERROR_INVALID_PARAMETER
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

struct Volume {
    const wchar_t* name;
    const wchar_t* mountPoint;  // null: none
    // Mount paths, each terminated, the list ended by an empty one; null: reading fails.
    const wchar_t* mountPaths;
    size_t mountPathsLength;
};

#define LIST(text) text, sizeof(text) / sizeof(wchar_t)

const Volume kVolumes[] = {
    {L"\\\\?\\Volume{c}\\", L"C:\\", LIST(L"C:\\\0")},
    {L"\\\\?\\Volume{d}\\", L"C:\\mnt\\data\\", LIST(L"C:\\mnt\\data\\\0D:\0")},
    {L"\\\\?\\Volume{e}\\", nullptr, LIST(L"")},
    {L"\\\\?\\Volume{f}\\", nullptr, nullptr, 0},
};

const Volume* volumeNamed(const wchar_t* text) {
    for (const Volume& volume : kVolumes)
        if (std::wcscmp(volume.name, text) == 0)
            return &volume;
    return nullptr;
}

const Volume* volumeMountedAt(const wchar_t* mountPoint) {
    for (const Volume& volume : kVolumes)
        if (volume.mountPoint && std::wcscmp(volume.mountPoint, mountPoint) == 0)
            return &volume;
    return volumeNamed(mountPoint);
}

BOOL copyOut(const wchar_t* text, LPWSTR buffer, DWORD length) {
    size_t size = std::wcslen(text) + 1;
    if (size > length) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    std::memcpy(buffer, text, size * sizeof(wchar_t));
    return TRUE;
}

const HANDLE kSearch = reinterpret_cast<HANDLE>(0x5EA);
size_t g_next = 0;

} // namespace

// Exported under the system's names (see the .def files).

extern "C" {

BOOL WINAPI FakeGetVolumeNameForVolumeMountPointW(LPCWSTR mountPoint, LPWSTR name, DWORD length) {
    const Volume* volume = volumeMountedAt(mountPoint);
    if (!volume) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return copyOut(volume->name, name, length);
}

BOOL WINAPI FakeGetVolumePathNamesForVolumeNameW(LPCWSTR name, LPWCH paths, DWORD length, PDWORD needed) {
    const Volume* volume = volumeNamed(name);
    if (!volume) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!volume->mountPaths) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *needed = static_cast<DWORD>(volume->mountPathsLength);
    if (length < volume->mountPathsLength) {
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    std::memcpy(paths, volume->mountPaths, volume->mountPathsLength * sizeof(wchar_t));
    return TRUE;
}

HANDLE WINAPI FakeFindFirstVolumeW(LPWSTR name, DWORD length) {
    g_next = 1;
    return copyOut(kVolumes[0].name, name, length) ? kSearch : INVALID_HANDLE_VALUE;
}

BOOL WINAPI FakeFindNextVolumeW(HANDLE search, LPWSTR name, DWORD length) {
    if (search != kSearch || g_next >= sizeof(kVolumes) / sizeof(kVolumes[0])) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return copyOut(kVolumes[g_next++].name, name, length);
}

BOOL WINAPI FakeFindVolumeClose(HANDLE search) {
    g_next = 0;
    return search == kSearch;
}

// How many searches are open: the test's check that every search is closed.
int WINAPI FakeVolumeKernel_OpenSearches() {
    return g_next != 0 ? 1 : 0;
}

} // extern "C"
