// SHFileOperationW as the recycle-bin deletes call it, so that tests can
// read the operation record the shell is handed.
#pragma once

#include <windows.h>
#include <shellapi.h>

namespace kivo {
namespace win32 {

using ShellFileOperationFunction = int(WINAPI*)(LPSHFILEOPSTRUCTW operation);

// ::SHFileOperationW unless a test has put another function here.
ShellFileOperationFunction& shellFileOperationFunction();

} // namespace win32
} // namespace kivo
