// The host's allocation listener: hands each notice to one of two stdcall
// callbacks of the host, with the host's user value. Calls into the host are
// serialised, so its callbacks never run at the same time. One listener at a
// time is installed, as a frail entry of the global allocation tracker.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IAllocationTrackerListener.h"

#include <cstdint>

class CGlobalAllocationTrackerListener : public kivo::CObject,
                                         public virtual kivo::IAllocationTrackerListener {
public:
    typedef void(__stdcall* Callback)(int32_t bytes, uint32_t userValue);

    CGlobalAllocationTrackerListener(Callback allocationCallback, Callback releaseCallback,
                                     uint32_t userValue);

    // Removes the installed listener from the tracker it joined; with both
    // callbacks given, installs a new listener in the global tracker, else
    // leaves none installed.
    static void install(Callback allocationCallback, Callback releaseCallback, uint32_t userValue);

    void onAllocation(int32_t bytes) override;
    void onRelease(int32_t bytes) override;

private:
    Callback m_allocationCallback;
    Callback m_releaseCallback;
    uint32_t m_userValue;
    kivo::CMutexHolder m_mutex;
};
