// Tells its listeners of the library's large memory blocks (the pixel
// buffers of images) as they are allocated and released.
#pragma once

#include "kivo/IAllocationTrackerListener.h"
#include "kivo/IBase.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IAllocationTracker : public virtual IBase {
public:
    // Each listener is told in the order of registration.
    virtual void notifyAllocation(int32_t bytes) = 0;
    virtual void notifyRelease(int32_t bytes) = 0;
    // A frail entry: the owner removes the listener before it dies.
    virtual void addListener(IAllocationTrackerListener* listener) = 0;
    // An owned entry: the tracker keeps a reference until the listener is removed.
    virtual void addOwnedListener(IAllocationTrackerListener* listener) = 0;
    // Removes the first entry of the listener; false when there is none.
    virtual bool removeListener(IAllocationTrackerListener* listener) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IAllocationTracker> createGlobalInstance<IAllocationTracker>();

} // namespace kivo
