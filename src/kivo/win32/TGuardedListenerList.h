// A listener list whose listeners are called on other threads than those
// that add and remove them. Each series of calls goes over a snapshot that
// holds every listener not on its way out, and passes over one removed
// meanwhile; a removal on another thread returns only once a call of that
// listener under way has ended, so the remover must hold no lock that the
// call takes, while on the thread of a call a listener may remove itself or
// another at once. Entries are owned or frail as TFrailArray's; the
// reference of an owned entry goes outside the list's lock.
#pragma once

#include "kivo/P.h"
#include "kivo/PFrail.h"
#include "kivo/TFrailArray.h"
#include "kivo/win32/CListenerCalls.h"

#include <unordered_map>
#include <vector>

namespace kivo {
namespace win32 {

template <class T>
class TGuardedListenerList {
public:
    void add(T* listener) {
        m_calls.locked([&] {
            m_listeners.add(listener);
            ++m_entryCounts[listener];
        });
    }

    void addOwned(T* listener) {
        m_calls.locked([&] {
            m_listeners.addOwned(listener);
            ++m_entryCounts[listener];
        });
    }

    // Removes the first entry of the listener; false when there is none.
    bool remove(T* listener) {
        PFrail<IBase> entry;
        return m_calls.withdraw(listener, [&] {
            if (!m_listeners.take(listener, entry))
                return false;
            if (--m_entryCounts[listener] == 0)
                m_entryCounts.erase(listener);
            return true;
        });
    }

    std::vector<P<T>> snapshotFromLast() const {
        return m_calls.locked([&] { return m_listeners.snapshotFromLast(); });
    }

    std::vector<P<T>> snapshotFromFirst() const {
        return m_calls.locked([&] { return m_listeners.snapshotFromFirst(); });
    }

    // Calls call with a listener of a snapshot unless it has been removed
    // since; true when it was called.
    template <class Call>
    bool callIfListed(T* listener, Call&& call) {
        return m_calls.callIfAdmitted(
            listener, [&] { return m_entryCounts.count(listener) != 0; }, [&] { call(listener); });
    }

    // Calls call with every listener of a snapshot from the last, passing
    // over one removed since.
    template <class Call>
    void callEachFromLast(Call&& call) {
        for (const P<T>& listener : snapshotFromLast())
            callIfListed(listener.get(), call);
    }

private:
    CListenerCalls m_calls;
    TFrailArray<T> m_listeners;
    // The entries of each listener: each call asks whether its listener is
    // still there, and a list may hold thousands.
    std::unordered_map<const T*, int> m_entryCounts;
};

} // namespace win32
} // namespace kivo
