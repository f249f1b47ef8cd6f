#include "kivo/CAllocationTracker.h"

namespace kivo {

P<CAllocationTracker> CAllocationTracker::create() {
    return P<CAllocationTracker>::takeOver(new CAllocationTracker());
}

// The count is read again before each step, and each listener is held while
// it is told, so one that removes itself from its callback lives to return.
void CAllocationTracker::notifyAllocation(int32_t bytes) {
    for (int32_t i = 0; i < m_listeners.getCount(); ++i) {
        PFrail<IAllocationTrackerListener> listener = m_listeners.get(i);
        if (listener.get())
            listener->onAllocation(bytes);
    }
}

void CAllocationTracker::notifyRelease(int32_t bytes) {
    for (int32_t i = 0; i < m_listeners.getCount(); ++i) {
        PFrail<IAllocationTrackerListener> listener = m_listeners.get(i);
        if (listener.get())
            listener->onRelease(bytes);
    }
}

void CAllocationTracker::addListener(IAllocationTrackerListener* listener) {
    m_listeners.add(listener);
}

void CAllocationTracker::addOwnedListener(IAllocationTrackerListener* listener) {
    m_listeners.addOwned(listener);
}

bool CAllocationTracker::removeListener(IAllocationTrackerListener* listener) {
    return m_listeners.remove(listener);
}

} // namespace kivo
