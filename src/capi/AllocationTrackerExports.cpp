// Allocation tracker export: the host's callbacks for the library's large blocks.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalAllocationTrackerListener.h"

using namespace kivo::capi;

extern "C" {

KIVO_API KIVO_BOOL KIVO_CALL KIVO_AllocationTracker_Init(KIVO_ALLOCATION_CALLBACK allocationCallback,
                                                         KIVO_ALLOCATION_CALLBACK releaseCallback,
                                                         unsigned int userValue) {
    return guarded<KIVO_BOOL>(0, [&] {
        CGlobalAllocationTrackerListener::install(allocationCallback, releaseCallback, userValue);
        return 1;
    });
}

} // extern "C"
