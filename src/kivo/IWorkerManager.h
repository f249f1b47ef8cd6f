// A worker that runs a cycle over the workers it holds and keeps one interval
// fine enough to serve them all: the greatest common divisor of their periods.
#pragma once

#include "kivo/IWorker.h"

namespace kivo {

class IWorkerManager : public virtual IWorker {
public:
    // Held frail: the worker is removed before it goes.
    virtual void addWorker(IWorker* worker) = 0;
    // Held with a reference.
    virtual void addOwnedWorker(IWorker* worker) = 0;
    virtual void removeWorker(IWorker* worker) = 0;
    // A worker whose period changed tells each of its managers.
    virtual void workerChanged(IWorker* worker) = 0;
};

} // namespace kivo
