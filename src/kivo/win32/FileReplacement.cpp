#include "kivo/win32/FileReplacement.h"

#include "kivo/IPathes.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/win32/Win32Error.h"

#include <windows.h>

#include <string>

namespace kivo {
namespace win32 {

namespace {

std::wstring pathOf(const IURI& uri) {
    return wideOf(uriToNativePath(&uri, false));
}

bool moveInPlace(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

P<IURI> replacementFileFor(const IURI& target) {
    static LONG count = 0;
    std::wstring suffix = L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(InterlockedIncrement(&count)) + L".tmp";
    return nativePathToUri(stringOf(pathOf(target) + suffix));
}

void replaceFile(const IURI& target, const IURI& replacement) {
    const std::wstring to = pathOf(target);
    const std::wstring from = pathOf(replacement);
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (moveInPlace(from, to))
            return;
    } else if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        // Wine's ReplaceFileW does not carry the attributes over, as Windows does.
        if (GetFileAttributesW(to.c_str()) != attributes)
            SetFileAttributesW(to.c_str(), attributes);
        return;
    }
    DWORD code = GetLastError();
    // Without a target (gone meanwhile, or taken away by ReplaceFileW before
    // it failed) the new content takes the free place.
    if (!exists(to)) {
        if (moveInPlace(from, to))
            return;
        if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            throwWin32Error(code, String(nullptr));
    }
    DeleteFileW(from.c_str());
    throwWin32Error(code, String(nullptr));
}

void removeFile(const IURI& file) noexcept {
    try {
        DeleteFileW(pathOf(file).c_str());
    } catch (...) {
    }
}

} // namespace win32
} // namespace kivo
