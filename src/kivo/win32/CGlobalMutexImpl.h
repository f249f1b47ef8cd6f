// A named system-wide mutex: every mutex made with the same name, in any
// process, is one system mutex. Recursive for the thread that holds it.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMutex.h"
#include "kivo/String.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class CGlobalMutexImpl : public CObject, public virtual IMutex {
public:
    // Creates the mutex or opens the existing one of that name; throws when
    // the system refuses.
    explicit CGlobalMutexImpl(const String& name);
    ~CGlobalMutexImpl() override;

    CGlobalMutexImpl(const CGlobalMutexImpl&) = delete;
    CGlobalMutexImpl& operator=(const CGlobalMutexImpl&) = delete;

    // Takes over a mutex whose owner ended without unlocking it.
    void lock() override;
    void unlock() override;
    bool tryLock(uint32_t timeoutMs) override;

private:
    HANDLE m_handle;
    String m_name;  // for error messages
};

} // namespace win32
} // namespace kivo
