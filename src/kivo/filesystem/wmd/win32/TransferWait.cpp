/*
 * Keeps one process-wide clock, a pair of function pointers through which callers read the time
 * and take a wait step. Reading, installing and resetting it all go through installed(), which
 * takes no lock. The default step sleeps first and then pumps one message.
 */
#include "kivo/filesystem/wmd/win32/TransferWait.h"

#include "kivo/CCastError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ISystem.h"
#include "kivo/IThreadManager.h"
#include "kivo/win32/CSystem.h"

#include <mmsystem.h>

#include <typeinfo>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

const uint32_t kStepMilliseconds = 50;

TransferClock systemClock() {
    return {&timeGetTime, &waitAndPumpMessage};
}

TransferClock& installed() {
    // Built on first use, so a caller running during static initialisation already finds both
    // entries filled.
    static TransferClock clock = systemClock();
    return clock;
}

} // namespace

void waitAndPumpMessage() {
    getGlobalInstance<IThreadManager>()->sleep(kStepMilliseconds);
    pumpOneMessageOf(getGlobalInstance<ISystem>().get());
}

void pumpOneMessageOf(IBase* system) {
    if (!system)
        return;
    kivo::win32::CSystem* hub = kivo::win32::CSystem::cast(system, true);
    if (!hub)
        throw CCastError(system, typeid(kivo::win32::CSystem));
    hub->processPendingMessageLocked();
}

const TransferClock& transferClock() {
    return installed();
}

void installTransferClock(const TransferClock& clock) {
    TransferClock system = systemClock();
    installed() = {clock.now ? clock.now : system.now, clock.step ? clock.step : system.step};
}

void resetTransferClock() {
    installed() = systemClock();
}

int64_t makeInt64(uint32_t low, uint32_t high) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined:
    // low 5 and high 1 give 4294967301.
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

void splitInt64(int64_t value, uint32_t& low, uint32_t& high) {
    uint64_t bits = static_cast<uint64_t>(value);
    low = static_cast<uint32_t>(bits);
    high = static_cast<uint32_t>(bits >> 32);
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
