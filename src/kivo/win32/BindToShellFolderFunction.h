// IShellFolder::BindToObject of the desktop folder, as the shell folders bind
// a folder below the namespace root. Tests put a function here that hands in
// a folder of their own, to show items the running shell never reports.
#pragma once

#include <windows.h>
#include <shlobj.h>

namespace kivo {
namespace win32 {

// On success *folder holds one reference for the caller.
using BindToShellFolderFunction = HRESULT (*)(IShellFolder* desktop, LPCITEMIDLIST list, IShellFolder** folder);

// The desktop's own BindToObject unless a test has put another function here.
BindToShellFolderFunction& bindToShellFolderFunction();

} // namespace win32
} // namespace kivo
