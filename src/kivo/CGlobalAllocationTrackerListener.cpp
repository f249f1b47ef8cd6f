#include "kivo/CGlobalAllocationTrackerListener.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/IAllocationTracker.h"

using kivo::IAllocationTracker;
using kivo::P;

namespace {

// The tracker's entry is frail: this pointer keeps the listener alive.
P<CGlobalAllocationTrackerListener> g_installed;
// The tracker the listener joined. After a registry cleanup the registry's
// tracker is a new one, while images built before still notify the old one;
// the listener must leave that old one before it is destroyed.
P<IAllocationTracker> g_installedIn;

} // namespace

CGlobalAllocationTrackerListener::CGlobalAllocationTrackerListener(Callback allocationCallback,
                                                                   Callback releaseCallback,
                                                                   uint32_t userValue)
    : m_allocationCallback(allocationCallback), m_releaseCallback(releaseCallback),
      m_userValue(userValue) {}

void CGlobalAllocationTrackerListener::install(Callback allocationCallback, Callback releaseCallback,
                                               uint32_t userValue) {
    if (g_installedIn) {
        g_installedIn->removeListener(g_installed);
        g_installedIn = nullptr;
    }
    if (!allocationCallback || !releaseCallback) {
        g_installed = nullptr;
        return;
    }
    g_installed = kivo::make<CGlobalAllocationTrackerListener>(allocationCallback, releaseCallback, userValue);
    P<IAllocationTracker> tracker = kivo::getGlobalInstance<IAllocationTracker>();
    tracker->addListener(g_installed);
    g_installedIn = tracker;
}

void CGlobalAllocationTrackerListener::onAllocation(int32_t bytes) {
    kivo::CLock lock(m_mutex);
    m_allocationCallback(bytes, m_userValue);
}

void CGlobalAllocationTrackerListener::onRelease(int32_t bytes) {
    kivo::CLock lock(m_mutex);
    m_releaseCallback(bytes, m_userValue);
}
