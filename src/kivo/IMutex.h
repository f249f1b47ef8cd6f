// The lock of every stateful object. Both kinds of mutex are recursive for
// the thread that holds them: each lock needs its unlock.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IMutex : public virtual IBase {
public:
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // True when the lock was taken.
    virtual bool tryLock(uint32_t timeoutMs) = 0;
};

} // namespace kivo
