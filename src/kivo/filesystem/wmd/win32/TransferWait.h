// The waiting of device transfers: a 50 ms step that keeps the calling
// thread's window messages flowing, and the clock that tells a stalled
// transfer, both replaceable so that tests need not sit through them.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kivo {

class IBase;

namespace filesystem {
namespace wmd {
namespace win32 {

// Sleeps 50 ms on the global thread manager, then lets the global system
// handle at most one pending window message of this thread. Raises
// CCastError when the global system is not the Windows hub.
void waitAndPumpMessage();
// The second half of the step for the given system object; nothing for null.
void pumpOneMessageOf(IBase* system);

struct TransferClock {
    // Milliseconds of a counter that may wrap.
    DWORD(WINAPI* now)();
    // One wait step.
    void (*step)();
};

// timeGetTime and waitAndPumpMessage.
const TransferClock& transferClock();
// A null entry keeps the system's.
void installTransferClock(const TransferClock& clock);
void resetTransferClock();

int64_t makeInt64(uint32_t low, uint32_t high);
void splitInt64(int64_t value, uint32_t& low, uint32_t& high);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
