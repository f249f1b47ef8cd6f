// Waits for a device transfer in steps and gives up on one that stalls: a
// player unplugged in the middle of a transfer may never end it, and the
// waiting thread must not hang with it.
#pragma once

#include "kivo/filesystem/wmd/win32/CWMDStreamOperation.h"

#include <windows.h>

#include <cstdint>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CTransferWatch {
public:
    static const DWORD kStallMilliseconds = 30000;

    // The time without progress counts from now.
    explicit CTransferWatch(CWMDStreamOperation* operation);

    // One wait step; false, with the transfer cancelled, once it has made
    // no progress for 30 seconds.
    bool step();

private:
    CWMDStreamOperation* m_operation;
    uint32_t m_activity;
    DWORD m_since;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
