// IShellFolder::ParseDisplayName as the shell folders call it. Tests put a
// recording parser in its place to see which names reach which folder: a
// shell that parses a drive without its backslash cannot show that the
// drive's name gets one.
#pragma once

#include <windows.h>
#include <shlobj.h>

namespace kivo {
namespace win32 {

using ParseDisplayNameFunction = HRESULT (*)(IShellFolder* folder, HWND owner, LPWSTR name, LPITEMIDLIST* list);

// The folder's own ParseDisplayName unless a test has put another function here.
ParseDisplayNameFunction& parseDisplayNameFunction();

} // namespace win32
} // namespace kivo
