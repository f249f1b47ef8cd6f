// Scoped lock: locked from construction to destruction, with no early unlock.
// Must be destroyed on the thread that built it.
#pragma once

#include "kivo/IMutex.h"
#include "kivo/P.h"

namespace kivo {

class CLock {
public:
    explicit CLock(const P<IMutex>& mutex) : m_mutex(mutex) { m_mutex->lock(); }
    explicit CLock(IMutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }
    ~CLock() { m_mutex->unlock(); }

    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

private:
    P<IMutex> m_mutex;
};

} // namespace kivo
