// Interlocked counter operations: the only way reference counts and shared
// byte counters change. Each is a full barrier (a locked instruction).
#pragma once

#include <cstdint>

namespace kivo {

inline void atomicIncrement(volatile int32_t* counter) {
    __atomic_add_fetch(counter, 1, __ATOMIC_SEQ_CST);
}

// True while the new value is not 0.
inline bool atomicDecrement(volatile int32_t* counter) {
    return __atomic_sub_fetch(counter, 1, __ATOMIC_SEQ_CST) != 0;
}

// Adds 1 only while the counter is above 0; true when it did.
inline bool atomicIncrementIfPositive(volatile int32_t* counter) {
    int32_t seen = __atomic_load_n(counter, __ATOMIC_SEQ_CST);
    while (seen > 0) {
        if (__atomic_compare_exchange_n(counter, &seen, seen + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return true;
    }
    return false;
}

// Returns the value before the addition.
inline int32_t atomicAdd(volatile int32_t* counter, int32_t amount) {
    return __atomic_fetch_add(counter, amount, __ATOMIC_SEQ_CST);
}

inline void atomicSubtract(volatile int32_t* counter, int32_t amount) {
    __atomic_sub_fetch(counter, amount, __ATOMIC_SEQ_CST);
}

} // namespace kivo
