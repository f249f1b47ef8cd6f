// Scoped release: unlocks a held mutex on construction and takes it again on
// destruction, also when an exception passes. Used around calls into
// workers, actions and listeners, which may call back into the object.
#pragma once

#include "kivo/IMutex.h"
#include "kivo/P.h"

namespace kivo {

class CUnlock {
public:
    explicit CUnlock(const P<IMutex>& mutex) : m_mutex(mutex) { m_mutex->unlock(); }
    ~CUnlock() { m_mutex->lock(); }

    CUnlock(const CUnlock&) = delete;
    CUnlock& operator=(const CUnlock&) = delete;

private:
    P<IMutex> m_mutex;
};

} // namespace kivo
