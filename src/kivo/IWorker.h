// Periodic work: a worker is called again and again by the managers that hold
// it, and names the period it wants.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IWorkerManager;

class IWorker : public virtual IBase {
public:
    // One cycle of the worker's work.
    virtual void work() = 0;
    // When the last cycle began, in milliseconds since 1900-01-01; 0 before the first.
    virtual int64_t getLastWorkTime() = 0;
    // The period the worker wants in milliseconds; 0 asks for none.
    virtual int32_t getInterval() = 0;
    // A manager tells the worker that it now holds it, or no longer does.
    virtual void addManager(IWorkerManager* manager) = 0;
    virtual bool removeManager(IWorkerManager* manager) = 0;
};

} // namespace kivo
