#include "kivo/CGlobalAllocationTrackerListener.h"

#include "kivo/CLock.h"

CGlobalAllocationTrackerListener::CGlobalAllocationTrackerListener(Callback allocationCallback,
                                                                   Callback releaseCallback,
                                                                   uint32_t userValue)
    : m_allocationCallback(allocationCallback), m_releaseCallback(releaseCallback),
      m_userValue(userValue) {}

void CGlobalAllocationTrackerListener::onAllocation(int32_t bytes) {
    kivo::CLock lock(m_mutex);
    m_allocationCallback(bytes, m_userValue);
}

void CGlobalAllocationTrackerListener::onRelease(int32_t bytes) {
    kivo::CLock lock(m_mutex);
    m_releaseCallback(bytes, m_userValue);
}
