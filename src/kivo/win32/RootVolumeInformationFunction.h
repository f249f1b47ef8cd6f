// GetVolumeInformationW as a disk file object calls it to name a drive root.
// Wine's drives carry no label, so tests put a labelling function here to
// show the labelled name.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

using GetVolumeInformationFunction = BOOL(WINAPI*)(LPCWSTR root, LPWSTR label, DWORD labelSize,
                                                   LPDWORD serialNumber, LPDWORD maxComponentLength,
                                                   LPDWORD flags, LPWSTR fileSystemName,
                                                   DWORD fileSystemNameSize);

// ::GetVolumeInformationW unless a test has put another function here.
GetVolumeInformationFunction& rootVolumeInformationFunction();

} // namespace win32
} // namespace kivo
