// DeviceIoControl as the volume manager sends its storage-property query.
// Wine's drives all answer alike, so tests put a device of their own in its
// place to show how serial numbers and bus types are read.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

using DeviceIoControlFunction = BOOL(WINAPI*)(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                                              DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped);

// ::DeviceIoControl unless a test has put another function here.
DeviceIoControlFunction& storageQueryFunction();

} // namespace win32
} // namespace kivo
