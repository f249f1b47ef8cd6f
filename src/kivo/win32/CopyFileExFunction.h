// CopyFileExW as the file system's copies with progress call it. Some systems
// copy without ever calling the progress routine or reading the cancel flag,
// so tests put a copier in its place that reports progress chunk by chunk.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

using CopyFileExFunction = BOOL(WINAPI*)(LPCWSTR source, LPCWSTR target, LPPROGRESS_ROUTINE progress,
                                         LPVOID context, LPBOOL cancel, DWORD flags);

// ::CopyFileExW unless a test has put another function here.
CopyFileExFunction& copyFileExFunction();

} // namespace win32
} // namespace kivo
