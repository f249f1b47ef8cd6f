#include "kivo/CGlobalAllocationTrackerListener.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/IAllocationTracker.h"

#include <utility>

using kivo::IAllocationTracker;
using kivo::P;

namespace {

// The tracker's entry is frail: this pointer keeps the listener alive.
P<CGlobalAllocationTrackerListener> g_installed;
// The tracker the listener joined. After a registry cleanup the registry's
// tracker is a new one, while images built before still notify the old one;
// the listener must leave that old one before it is destroyed.
P<IAllocationTracker> g_installedIn;

kivo::CMutexHolder& installLock() {
    static kivo::CMutexHolder lock;
    return lock;
}

} // namespace

CGlobalAllocationTrackerListener::CGlobalAllocationTrackerListener(Callback allocationCallback,
                                                                   Callback releaseCallback,
                                                                   uint32_t userValue)
    : m_allocationCallback(allocationCallback), m_releaseCallback(releaseCallback),
      m_userValue(userValue) {}

// Any number of host threads may install at once: the globals and the
// trackers' lists change only under one lock, and the values they held are
// released after it is left, so no destructor runs while it is held.
void CGlobalAllocationTrackerListener::install(Callback allocationCallback, Callback releaseCallback,
                                               uint32_t userValue) {
    P<CGlobalAllocationTrackerListener> replacement;
    P<IAllocationTracker> tracker;
    if (allocationCallback && releaseCallback) {
        replacement = kivo::make<CGlobalAllocationTrackerListener>(allocationCallback, releaseCallback, userValue);
        tracker = kivo::getGlobalInstance<IAllocationTracker>();
    }
    P<CGlobalAllocationTrackerListener> previous;
    P<IAllocationTracker> previousTracker;
    kivo::CLock lock(installLock());
    previous = std::move(g_installed);
    previousTracker = std::move(g_installedIn);
    if (previousTracker)
        previousTracker->removeListener(previous);
    if (replacement) {
        tracker->addListener(replacement);
        g_installed = std::move(replacement);
        g_installedIn = std::move(tracker);
    }
}

void CGlobalAllocationTrackerListener::onAllocation(int32_t bytes) {
    kivo::CLock lock(m_mutex);
    m_allocationCallback(bytes, m_userValue);
}

void CGlobalAllocationTrackerListener::onRelease(int32_t bytes) {
    kivo::CLock lock(m_mutex);
    m_releaseCallback(bytes, m_userValue);
}
