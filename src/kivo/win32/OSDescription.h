// The readable description of the running Windows: what the version records
// report is read once, and the text is composed from those facts alone, so
// that every release and edition can be described on any machine.
#pragma once

#include "kivo/COSVersionInfo.h"

#include <windows.h>

namespace kivo {
namespace win32 {

struct OSVersionFacts {
    OSVERSIONINFOEXW version;
    // PROCESSOR_ARCHITECTURE_* of the native system.
    WORD architecture;
    // The edition that GetProductInfo reports; 0 when it was not asked.
    DWORD productType;
    // GetSystemMetrics(SM_SERVERR2) is not 0.
    bool serverR2;
};

// RtlGetVersion, else GetVersionExW, each with the extended record first;
// CException "Failed to get the version of of the operating system" when
// no record can be read.
OSVersionFacts readOSVersionFacts();

// "Microsoft " with release, edition, service pack, build and word size;
// the version is major.minor.0.build. CException "Unsupported OS" for the
// systems before the NT line's fifth major version.
COSVersionInfo describeOperatingSystem(const OSVersionFacts& facts);

} // namespace win32
} // namespace kivo
