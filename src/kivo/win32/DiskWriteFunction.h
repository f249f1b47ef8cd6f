// WriteFile as the disk streams call it. A disk reports fewer bytes written
// than asked without failing only when it runs full, so tests put a short
// writer in its place to show what the streams make of that.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

using WriteFileFunction = BOOL(WINAPI*)(HANDLE file, LPCVOID data, DWORD count, LPDWORD written,
                                        LPOVERLAPPED overlapped);

// ::WriteFile unless a test has put another function here.
WriteFileFunction& diskWriteFunction();

} // namespace win32
} // namespace kivo
