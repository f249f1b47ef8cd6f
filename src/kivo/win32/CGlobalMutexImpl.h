// A named system-wide mutex over a Windows mutex object: every process that
// creates one with the same name shares it. Recursive for the owning thread.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMutex.h"
#include "kivo/String.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class CGlobalMutexImpl : public CObject, public virtual IMutex {
public:
    // Creates the mutex, or opens the existing one of that name.
    explicit CGlobalMutexImpl(const String& name);
    ~CGlobalMutexImpl() override;

    // Waits without limit; a mutex abandoned by a thread that ended while
    // holding it is taken over.
    void lock() override;
    void unlock() override;
    bool tryLock(uint32_t timeoutMs) override;

private:
    HANDLE m_handle;
    String m_name;
};

} // namespace win32
} // namespace kivo
