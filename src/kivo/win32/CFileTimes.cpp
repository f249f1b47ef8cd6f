/*
 * Opens the file once, turns its three FILETIMEs into milliseconds and passes them to the base
 * class through a private delegating constructor; the handle is closed before the base is built.
 */
#include "kivo/win32/CFileTimes.h"

#include "kivo/IPathes.h"
#include "kivo/StdWString.h"
#include "kivo/win32/FileTimeConversions.h"

#include <windows.h>

namespace kivo {
namespace win32 {

CFileTimes::CFileTimes(const IURI* uri) : CFileTimes(read(uri)) {}

CFileTimes::CFileTimes(const Times& times)
    : kivo::CFileTimes(times.created, times.lastAccess, times.modified) {}

CFileTimes::~CFileTimes() {}

CFileTimes::Times CFileTimes::read(const IURI* uri) {
    Times times = {0, 0, 0};
    std::wstring path = wideOf(uriToNativePath(uri, false));
    // Folders fail here because FILE_FLAG_BACKUP_SEMANTICS is not given. A failed open and a
    // failed GetFileTime both return the zeros set above.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return times;
    FILETIME created, lastAccess, modified;
    if (GetFileTime(file, &created, &lastAccess, &modified)) {
        times.created = fileTimeToMillis(&created);
        times.lastAccess = fileTimeToMillis(&lastAccess);
        times.modified = fileTimeToMillis(&modified);
    }
    CloseHandle(file);
    return times;
}

} // namespace win32
} // namespace kivo
