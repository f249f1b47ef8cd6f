/*
 * Runs a list of workers on demand and works out how often that has to happen. Adding, removing or
 * changing a worker leads to updateInterval, which reduces the workers' periods to one common
 * interval and then calls workerChanged on the parents, so a change climbs through nested
 * managers.
 */
#include "kivo/CWorkerManager.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/ITimeManager.h"

namespace kivo {

namespace {

// Euclid on signed values; the remainder takes the sign of the dividend.
int32_t greatestCommonDivisor(int32_t a, int32_t b) {
    // Zero has no place in the reduction, so it yields 1, the finest interval.
    if (a == 0 || b == 0)
        return 1;
    // For 40 and 15 the pairs run (40, 15), (15, 10), (10, 5), (5, 0), which gives 5.
    while (b != 0) {
        int32_t remainder = a % b;
        a = b;
        b = remainder;
    }
    return a;
}

} // namespace

CWorkerManager::CWorkerManager() : m_interval(0), m_lastWorkTime(0) {}

CWorkerManager::~CWorkerManager() {
    for (int32_t i = m_workers.getCount() - 1; i >= 0; --i) {
        // A call on a worker may have shortened the list, so the index is checked again before
        // use.
        if (i >= m_workers.getCount())
            continue;
        PFrail<IWorker> worker = m_workers.get(i);
        if (worker.get())
            worker->removeManager(this);
    }
    m_interval = 0;
}

void CWorkerManager::work() {
    m_lastWorkTime = getGlobalInstance<ITimeManager>()->getTimeMillis();
    for (int32_t i = m_workers.getCount() - 1; i >= 0; --i) {
        if (i >= m_workers.getCount())
            continue;
        PFrail<IWorker> worker = m_workers.get(i);
        if (worker.get())
            worker->work();
    }
}

int64_t CWorkerManager::getLastWorkTime() {
    return m_lastWorkTime;
}

int32_t CWorkerManager::getInterval() {
    return m_interval;
}

void CWorkerManager::addManager(IWorkerManager* manager) {
    m_managers.add(manager);
}

bool CWorkerManager::removeManager(IWorkerManager* manager) {
    return m_managers.remove(manager);
}

void CWorkerManager::addWorker(IWorker* worker) {
    m_workers.add(worker);
    updateInterval();
    // The interval already counts the worker when it learns of its manager.
    worker->addManager(this);
}

void CWorkerManager::addOwnedWorker(IWorker* worker) {
    m_workers.addOwned(worker);
    updateInterval();
    worker->addManager(this);
}

void CWorkerManager::removeWorker(IWorker* worker) {
    worker->removeManager(this);
    m_workers.remove(worker);
    // Recomputed after the removal, so the period of the removed worker no longer counts.
    updateInterval();
}

void CWorkerManager::workerChanged(IWorker*) {
    updateInterval();
}

void CWorkerManager::updateInterval() {
    m_interval = 0;
    const int32_t count = m_workers.getCount();
    for (int32_t i = 0; i < count; ++i) {
        PFrail<IWorker> worker = m_workers.get(i);
        int32_t wanted = worker.get() ? worker->getInterval() : 0;
        if (wanted == 0)
            continue;
        // Periods of 100 and 250 give 50, so each falls due on a whole number of calls.
        m_interval = m_interval == 0 ? wanted : greatestCommonDivisor(wanted, m_interval);
        // Nothing finer than 1 exists, so the remaining workers cannot matter; a negative result
        // ends up as 1 too.
        if (m_interval <= 1) {
            m_interval = 1;
            break;
        }
    }
    const int32_t parents = m_managers.getCount();
    for (int32_t i = parents - 1; i >= 0; --i) {
        if (i >= m_managers.getCount())
            continue;
        PFrail<IWorkerManager> parent = m_managers.get(i);
        if (parent.get())
            parent->workerChanged(this);
    }
}

} // namespace kivo
