/*
 * Runs a callback on a new thread, lets others wait for its end and sets its priority. The
 * constructor takes a reference for the thread before starting it, and run gives it back after
 * setting the end signal. join waits for that signal rather than the thread handle, so it can
 * return while the thread is still finishing.
 */
#include "kivo/win32/CThreadImpl.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ISignalFactory.h"
#include "kivo/String.h"
#include "kivo/win32/Win32Error.h"

#include <process.h>

namespace kivo {
namespace win32 {

CThreadImpl::CThreadImpl(const TMemberCallback& procedure)
    : m_storageManager(getGlobalInstance<CThreadLocalStorageManager>()),
      m_endSignal(createSignal()),
      m_thread(nullptr),
      m_threadId(0),
      m_procedure(procedure) {
    // The running thread owns this reference and drops it as its last step.
    addRef();
    SetLastError(0);
    unsigned threadId = 0;
    // run may begin before m_thread and m_threadId are assigned, so it must not read either.
    m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CThreadImpl::run, this, 0, &threadId));
    if (!m_thread) {
        release();
        DWORD code = GetLastError();
        if (code == 0)
            throw CError(String("Error creating thread."));
        throwWin32Error(code, String("Error creating thread (%ERRORDESC%)."), nullptr);
    }
    m_threadId = threadId;
}

CThreadImpl::~CThreadImpl() {
    if (m_thread)
        CloseHandle(m_thread);
}

unsigned __stdcall CThreadImpl::run(void* self) {
    CThreadImpl* thread = static_cast<CThreadImpl*>(self);
    thread->m_procedure();
    // Released here, on this thread, before a joiner is let go.
    thread->m_storageManager->releaseThread(CThreadLocalStorageManager::kCallingThread);
    thread->m_endSignal->set();
    // This may destroy the object, so nothing after it may use thread.
    thread->release();
    return 0;
}

void CThreadImpl::join(int32_t timeoutMs) {
    // Zero means no time limit here, not a poll.
    if (timeoutMs == 0) {
        m_endSignal->wait(-1);
        return;
    }
    // A timeout ends only the wait; the thread keeps running and can be joined again.
    if (!m_endSignal->wait(static_cast<int64_t>(timeoutMs)))
        throw CError(String("timeout for thread join reached"));
}

namespace {

// Levels 0 to 6 from idle to time critical; every other level is normal.
int toWindowsPriority(uint32_t level) {
    switch (level) {
    case 0: return THREAD_PRIORITY_IDLE;
    case 1: return THREAD_PRIORITY_LOWEST;
    case 2: return THREAD_PRIORITY_BELOW_NORMAL;
    case 3: return THREAD_PRIORITY_NORMAL;
    case 4: return THREAD_PRIORITY_ABOVE_NORMAL;
    case 5: return THREAD_PRIORITY_HIGHEST;
    case 6: return THREAD_PRIORITY_TIME_CRITICAL;
    default: return THREAD_PRIORITY_NORMAL;
    }
}

} // namespace

void CThreadImpl::setPriority(uint32_t level) {
    if (!SetThreadPriority(m_thread, toWindowsPriority(level)))
        throw CError(String("Error setting thread priority"));
}

} // namespace win32
} // namespace kivo
