// A manual-reset event: once set it stays set, releasing every waiter, until
// it is reset. Threads wait for each other with it.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class ISignal : public virtual IBase {
public:
    virtual void set() = 0;
    virtual void reset() = 0;
    // True when the signal is set; never waits.
    virtual bool poll() = 0;
    // True when the signal was set before the time-out; -1 waits without limit.
    virtual bool wait(int64_t timeoutMs) = 0;
};

} // namespace kivo
