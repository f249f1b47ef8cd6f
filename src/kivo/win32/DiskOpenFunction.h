// CreateFileW as the disk streams and whole-file saves call it. Folders whose
// rights refuse new files, or the removal of their files, cannot be made
// where every open is granted (a root process under Wine), so tests put an
// opener of their own here to show what the streams and saves make of them.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

using CreateFileFunction = HANDLE(WINAPI*)(LPCWSTR path, DWORD access, DWORD share,
                                           LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                           DWORD flagsAndAttributes, HANDLE templateFile);

// ::CreateFileW unless a test has put another function here.
CreateFileFunction& diskOpenFunction();

} // namespace win32
} // namespace kivo
