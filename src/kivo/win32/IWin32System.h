// The Windows-only services of the system hub.
#pragma once

#include "kivo/ISystem.h"

namespace kivo {
namespace win32 {

class IWin32System : public virtual ISystem {
public:
    // A library's DllGetVersion as major << 16 | minor; 0 when the library
    // or its version function is missing.
    virtual int32_t getDllVersion(const String& library) = 0;
    // Asked once and kept; a library without a version counts as 4.0.
    virtual int32_t getShell32Version() = 0;
    virtual int32_t getShlwapiVersion() = 0;
    virtual int32_t getComctl32Version() = 0;
    virtual bool isShell32VersionAtLeast(int32_t major, int32_t minor) = 0;
    virtual bool isShlwapiVersionAtLeast(int32_t major, int32_t minor) = 0;
    virtual bool isComctl32VersionAtLeast(int32_t major, int32_t minor) = 0;

    // The running release, as GetVersionExW reports it.
    virtual bool isWinNT() = 0;
    virtual bool isWin98OrLater() = 0;
    virtual bool isWinMeOrLater() = 0;
    virtual bool isWin2000OrLater() = 0;
    // NT 5.1 or 5.2.
    virtual bool isWinXP() = 0;
    virtual bool isWinXPOrLater() = 0;
    virtual bool isWinVistaOrLater() = 0;
    virtual bool isWin7OrLater() = 0;
    virtual bool isWin8OrLater() = 0;

    // The item of the URI is a recycle bin.
    virtual bool isRecycleBin(const IURI* uri) = 0;
};

} // namespace win32
} // namespace kivo
