// The clock and the sleep of the media players' readiness wait, in one table
// that tests replace: a player may take up to 30 seconds to report itself
// ready, which no test should sit through.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

struct ReadinessClock {
    // Milliseconds of a counter that may wrap.
    DWORD(WINAPI* now)();
    void (*sleep)(uint32_t milliseconds);
};

// timeGetTime and the global thread manager's sleep.
ReadinessClock systemReadinessClock();
const ReadinessClock& readinessClock();
// A null entry keeps the system's.
void installReadinessClock(const ReadinessClock& clock);
void resetReadinessClock();

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
