// A thread started by the library: it can be joined and given a priority.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IThread : public virtual IBase {
public:
    // Returns when the procedure has returned and the thread's values are
    // released. 0 waits without limit; any other time-out that elapses
    // raises CError "timeout for thread join reached".
    virtual void join(int32_t timeoutMs) = 0;
    // Levels 0 (idle) to 6 (time critical), 3 normal; other levels set normal.
    virtual void setPriority(uint32_t level) = 0;
};

} // namespace kivo
