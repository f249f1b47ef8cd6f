// The member mutex of a stateful object; copies share the same mutex.
#pragma once

#include "kivo/IMutex.h"
#include "kivo/P.h"

namespace kivo {

// A new process-local mutex from the process-wide mutex factory.
P<IMutex> createMutex();

class CMutexHolder {
public:
    CMutexHolder() : m_mutex(createMutex()) {}

    const P<IMutex>& get() const { return m_mutex; }
    operator const P<IMutex>&() const { return m_mutex; }

private:
    P<IMutex> m_mutex;
};

// The process-wide mutex, built when the library loads.
CMutexHolder& getGlobalMutex();

} // namespace kivo
