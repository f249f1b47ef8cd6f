/*
 * Keeps the one clock table that the readiness wait goes through. It starts with the system
 * functions on first use, and installing or resetting overwrites it in place, so a reference
 * obtained earlier sees the new entries.
 */
#include "kivo/filesystem/wmd/win32/ReadinessClock.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IThreadManager.h"

#include <mmsystem.h>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

void sleepOnThreadManager(uint32_t milliseconds) {
    getGlobalInstance<IThreadManager>()->sleep(milliseconds);
}

ReadinessClock& installed() {
    static ReadinessClock clock = systemReadinessClock();
    return clock;
}

} // namespace

ReadinessClock systemReadinessClock() {
    return {&timeGetTime, &sleepOnThreadManager};
}

const ReadinessClock& readinessClock() {
    return installed();
}

void installReadinessClock(const ReadinessClock& clock) {
    ReadinessClock system = systemReadinessClock();
    // Each entry is filled on its own, so a test can replace the sleep and keep the real time.
    installed() = {clock.now ? clock.now : system.now, clock.sleep ? clock.sleep : system.sleep};
}

void resetReadinessClock() {
    installed() = systemReadinessClock();
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
