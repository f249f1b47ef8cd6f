// A process-local mutex over one Windows critical section.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMutex.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class CMutexImpl : public CObject, public virtual IMutex {
public:
    CMutexImpl();
    ~CMutexImpl() override;

    void lock() override;
    void unlock() override;
    // Returns at once; a critical section has no timed wait.
    bool tryLock(uint32_t timeoutMs) override;

private:
    CRITICAL_SECTION m_section;
};

} // namespace win32
} // namespace kivo
