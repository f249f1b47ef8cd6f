// A thread started with the C runtime. The running thread holds a reference
// to its object until its procedure has returned, its thread-local values are
// released and its end signal is set, so the creator may drop the object at once.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CThreadLocalStorageManager.h"
#include "kivo/ISignal.h"
#include "kivo/IThread.h"
#include "kivo/P.h"
#include "kivo/TMemberCallback.h"

#include <windows.h>

#include <cstdint>

namespace kivo {
namespace win32 {

class CThreadImpl : public CObject, public virtual IThread {
public:
    // Starts the thread; throws when the system refuses it.
    explicit CThreadImpl(const TMemberCallback& procedure);
    // Closes the thread handle without waiting for the thread.
    ~CThreadImpl() override;

    CThreadImpl(const CThreadImpl&) = delete;
    CThreadImpl& operator=(const CThreadImpl&) = delete;

    void join(int32_t timeoutMs) override;
    void setPriority(uint32_t level) override;

private:
    static unsigned __stdcall run(void* self);

    P<CThreadLocalStorageManager> m_storageManager;
    P<ISignal> m_endSignal;
    HANDLE m_thread;
    uint32_t m_threadId;
    TMemberCallback m_procedure;
};

} // namespace win32
} // namespace kivo
