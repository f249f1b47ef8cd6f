// The worker manager. It has no timer and no thread: its owner calls work.
// No lock: the owner serialises access. A manager held by another manager
// tells that parent each time it recomputes its interval.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IWorkerManager.h"
#include "kivo/TFrailArray.h"

namespace kivo {

class CWorkerManager : public CObject, public virtual IWorkerManager {
public:
    CWorkerManager();
    ~CWorkerManager() override;

    // Calls every worker, the last registered first. A worker may add or
    // remove workers, itself included, while it works.
    void work() override;
    int64_t getLastWorkTime() override;
    int32_t getInterval() override;
    void addManager(IWorkerManager* manager) override;
    bool removeManager(IWorkerManager* manager) override;

    void addWorker(IWorker* worker) override;
    void addOwnedWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void workerChanged(IWorker* worker) override;

    // Recomputes the interval from the workers' periods, then tells the parents.
    virtual void updateInterval();

protected:
    TFrailArray<IWorker> m_workers;
    int32_t m_interval;
    int64_t m_lastWorkTime;

private:
    TFrailArray<IWorkerManager> m_managers;
};

} // namespace kivo
