// The global allocation tracker: passes each notice to its listeners, first
// registered first. It takes no lock: listeners are added and removed while
// no notification runs on another thread.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IAllocationTracker.h"
#include "kivo/TFrailArray.h"

namespace kivo {

class CAllocationTracker : public CObject, public virtual IAllocationTracker {
public:
    static P<CAllocationTracker> create();

    void notifyAllocation(int32_t bytes) override;
    void notifyRelease(int32_t bytes) override;
    void addListener(IAllocationTrackerListener* listener) override;
    void addOwnedListener(IAllocationTrackerListener* listener) override;
    bool removeListener(IAllocationTrackerListener* listener) override;

private:
    CAllocationTracker() {}

    TFrailArray<IAllocationTrackerListener> m_listeners;
};

} // namespace kivo
