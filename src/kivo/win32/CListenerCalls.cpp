/*
 * Keeps one record per listener call under way, added before the call and erased after it, so that
 * a removal can sleep until the records of its listener on other threads are gone.
 */
#include "kivo/win32/CListenerCalls.h"

#include <algorithm>

namespace kivo {
namespace win32 {

CListenerCalls::CListenerCalls() {
    InitializeSRWLock(&m_lock);
    InitializeConditionVariable(&m_callEnded);
}

void CListenerCalls::beginCall(const void* listener) {
    m_calls.push_back(Call{listener, GetCurrentThreadId()});
}

void CListenerCalls::endCall(const void* listener) {
    {
        CExclusiveLock lock(m_lock);
        const DWORD thread = GetCurrentThreadId();
        auto call = std::find_if(m_calls.rbegin(), m_calls.rend(), [&](const Call& entry) {
            return entry.listener == listener && entry.thread == thread;
        });
        // The reverse search finds the latest record; std::next(call).base() is the forward
        // iterator to that same element, which erase needs.
        if (call != m_calls.rend())
            m_calls.erase(std::next(call).base());
    }
    WakeAllConditionVariable(&m_callEnded);
}

void CListenerCalls::waitForCallsElsewhere(const void* listener) {
    const DWORD thread = GetCurrentThreadId();
    auto elsewhere = [&] {
        return std::any_of(m_calls.begin(), m_calls.end(), [&](const Call& entry) {
            return entry.listener == listener && entry.thread != thread;
        });
    };
    // Wakes may be spurious or meant for another listener, so the records are searched again each
    // time.
    while (elsewhere())
        SleepConditionVariableSRW(&m_callEnded, &m_lock, INFINITE, 0);
}

} // namespace win32
} // namespace kivo
