#include "kivo/win32/FileReplacement.h"

#include "kivo/CFileAccessDeniedError.h"
#include "kivo/IPathes.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/win32/DiskOpenFunction.h"
#include "kivo/win32/Win32Error.h"

#include <windows.h>
#include <aclapi.h>

#include <string>

namespace kivo {
namespace win32 {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What SetFileAttributesW can give a file; the rest belongs to how it is stored.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

// How long, in all, a rename refused for another handle is tried again: a
// scanner or indexer holds a file that briefly.
constexpr DWORD kRenameRetryMilliseconds = 400;
constexpr DWORD kLongestRenamePause = 100;

std::wstring pathOf(const IURI& uri) {
    return wideOf(uriToNativePath(&uri, false));
}

HANDLE openExisting(const std::wstring& path, DWORD access) {
    return diskOpenFunction()(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The path the system gives for the file open as file; empty when it gives none.
std::wstring finalPathOf(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetFinalPathNameByHandleW(file, &path[0], static_cast<DWORD>(path.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

void carryAccessRules(const std::wstring& from, const std::wstring& to) noexcept {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    if (hasAccessRulesOfItsOwn(descriptor)) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(descriptor, &control, &revision);
        const SECURITY_INFORMATION inheritance = (control & SE_DACL_PROTECTED)
                                                     ? PROTECTED_DACL_SECURITY_INFORMATION
                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION;
        // Best effort: the caller may lack the right to set them.
        SetNamedSecurityInfoW(const_cast<wchar_t*>(to.c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | inheritance, nullptr, nullptr, dacl, nullptr);
    }
    LocalFree(descriptor);
}

// The codes of a file that someone else holds open.
bool isHeldElsewhere(DWORD code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
}

bool isRefusal(DWORD code) {
    return isHeldElsewhere(code) || code == ERROR_LOCK_VIOLATION;
}

// The error of opening path for writing, shared with no one, as a save does;
// 0 where that open succeeds or there is no file.
DWORD soleAccessError(const std::wstring& path) {
    HANDLE file = diskOpenFunction()(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return 0;
    }
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? 0 : code;
}

// A refusal names the file; other errors keep the system's text alone.
[[noreturn]] void fail(DWORD code, const IURI& target) {
    if (isRefusal(code))
        throw CFileAccessDeniedError(&target);
    throwWin32Error(code, String(nullptr));
}

[[noreturn]] void failRemoving(const std::wstring& replacement, DWORD code, const IURI& target) {
    DeleteFileW(replacement.c_str());
    fail(code, target);
}

} // namespace

void requireSoleAccess(const IURI& target) {
    const DWORD code = soleAccessError(pathOf(target));
    if (code != 0)
        fail(code, target);
}

SavePlace savePlaceOf(const IURI& target) {
    SavePlace place{target.clone(), true};
    const std::wstring path = pathOf(target);
    HANDLE file = openExisting(path, DELETE | FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return place;
        // Refused the right to remove it, or held without delete sharing (the
        // rename is then tried again).
        place.replaceable = code != ERROR_ACCESS_DENIED;
        file = openExisting(path, FILE_READ_ATTRIBUTES);
        if (file == INVALID_HANDLE_VALUE)
            return place;
    }
    const std::wstring final = finalPathOf(file);
    CloseHandle(file);
    if (!final.empty())
        place.file = nativePathToUri(stringOf(final));
    return place;
}

P<IURI> replacementFileFor(const IURI& target) {
    static LONG count = 0;
    std::wstring suffix = L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(InterlockedIncrement(&count)) + L".tmp";
    return nativePathToUri(stringOf(pathOf(target) + suffix));
}

bool replaceFile(const IURI& target, const IURI& replacement) {
    const std::wstring to = pathOf(target);
    const std::wstring from = pathOf(replacement);
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Wine's rename would overwrite it.
        if (attributes & FILE_ATTRIBUTE_READONLY)
            failRemoving(from, ERROR_ACCESS_DENIED, target);
        const DWORD kept = attributes & kSettableAttributes;
        SetFileAttributesW(from.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
        carryAccessRules(to, from);
    }
    const DWORD start = GetTickCount();
    for (DWORD pause = 5;; pause = pause * 2 < kLongestRenamePause ? pause * 2 : kLongestRenamePause) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = GetLastError();
        if (!isHeldElsewhere(code))
            failRemoving(from, code, target);
        // Tried again only while no one reads or writes the file: a file
        // held so refuses the save, as it refuses the save's first open.
        const DWORD held = soleAccessError(to);
        if (held != 0)
            failRemoving(from, held, target);
        const DWORD waited = GetTickCount() - start;
        if (waited >= kRenameRetryMilliseconds) {
            DeleteFileW(from.c_str());
            return false;
        }
        Sleep(pause < kRenameRetryMilliseconds - waited ? pause : kRenameRetryMilliseconds - waited);
    }
}

bool hasAccessRulesOfItsOwn(void* securityDescriptor) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorControl(securityDescriptor, &control, &revision) ||
        !GetSecurityDescriptorDacl(securityDescriptor, &present, &dacl, &defaulted) || !present || !dacl)
        return false;
    if (control & SE_DACL_PROTECTED)
        return true;
    if (!(control & SE_DACL_AUTO_INHERITED))
        return false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (GetAce(dacl, i, &entry) && !(static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE))
            return true;
    }
    return false;
}

void removeFile(const IURI& file) noexcept {
    try {
        DeleteFileW(pathOf(file).c_str());
    } catch (...) {
    }
}

} // namespace win32
} // namespace kivo
