// Directory entries of the kinds disk-item tests need: files larger than
// 4 GB that take no disk space, and files with a chosen last-write time.
#pragma once

#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <string>

namespace kivo {
namespace test {

// A sparse file of size bytes; false when the system refuses.
inline bool writeSparseFile(const std::wstring& path, int64_t size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD returned = 0;
    LARGE_INTEGER end;
    end.QuadPart = size;
    bool done = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) &&
                SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return done;
}

// 100-ns ticks since 1601-01-01.
inline FILETIME fileTimeOf(uint64_t ticks) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

// 1970-01-01 00:00 UTC.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ULL;

inline bool setLastWriteTime(const std::wstring& path, uint64_t ticks) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME time = fileTimeOf(ticks);
    bool done = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return done;
}

} // namespace test
} // namespace kivo
