// The lock of a listener list and the calls of its listeners under way, so
// that a removal can wait for a call of its listener to end. A call is known
// by its listener and its thread: a removal on another thread returns only
// once the listener's calls there have ended, so the remover must hold no
// lock that a call takes; on the thread of a call a listener may remove
// itself or another, which then returns at once.
#pragma once

#include "kivo/win32/CExclusiveLock.h"

#include <windows.h>

#include <vector>

namespace kivo {
namespace win32 {

class CListenerCalls {
public:
    CListenerCalls();
    CListenerCalls(const CListenerCalls&) = delete;
    CListenerCalls& operator=(const CListenerCalls&) = delete;

    // Runs change under the lock: additions to the list, snapshots of it.
    template <class Change>
    auto locked(Change&& change) const -> decltype(change()) {
        CExclusiveLock lock(m_lock);
        return change();
    }

    // Runs take (which takes the listener out of the list) under the lock,
    // then waits for the listener's calls under way on other threads.
    template <class Take>
    bool withdraw(const void* listener, Take&& take) {
        CExclusiveLock lock(m_lock);
        const bool taken = take();
        waitForCallsElsewhere(listener);
        return taken;
    }

    // Calls call unless admit, under the lock, answers false (the listener
    // was removed meanwhile); the call counts as under way until it returns
    // or raises. True when call ran.
    template <class Admit, class Call>
    bool callIfAdmitted(const void* listener, Admit&& admit, Call&& call) {
        {
            CExclusiveLock lock(m_lock);
            if (!admit())
                return false;
            beginCall(listener);
        }
        CallUnderWay underWay(*this, listener);
        call();
        return true;
    }

private:
    struct Call {
        const void* listener;
        DWORD thread;
    };

    // Ends its call when it goes.
    class CallUnderWay {
    public:
        CallUnderWay(CListenerCalls& calls, const void* listener) : m_calls(calls), m_listener(listener) {}
        ~CallUnderWay() { m_calls.endCall(m_listener); }
        CallUnderWay(const CallUnderWay&) = delete;
        CallUnderWay& operator=(const CallUnderWay&) = delete;

    private:
        CListenerCalls& m_calls;
        const void* m_listener;
    };

    // Under the lock.
    void beginCall(const void* listener);
    // Takes the lock.
    void endCall(const void* listener);
    // Under the lock, which it leaves while it sleeps.
    void waitForCallsElsewhere(const void* listener);

    // A waiting removal sleeps on the condition variable, which needs a lock
    // of its own kind.
    mutable SRWLOCK m_lock;
    CONDITION_VARIABLE m_callEnded;
    std::vector<Call> m_calls;
};

} // namespace win32
} // namespace kivo
