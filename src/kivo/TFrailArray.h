// A listener list: each entry is owned (the list keeps a reference) or frail
// (the bare pointer; the listener removes itself before it dies). The list
// has no order of notification; each owner walks it in the order it promises.
//
// A frail listener may be dying on another thread while the list is read:
// its destructor has begun and not yet taken it out. Nothing of it is read
// then but its count, which lives until its memory goes: the typed pointer
// and the counted object are found when it is added, while the adder holds
// it alive, and kept beside its entry.
#pragma once

#include "kivo/CFrailArrayTemplateBase.h"

#include <cstdint>
#include <vector>

namespace kivo {

template <class T>
class TFrailArray : public CFrailArrayTemplateBase {
public:
    // Appends a frail entry; no reference is taken.
    void add(T* listener) { append(listener, false); }

    // Appends an owned entry; the list keeps one reference.
    void addOwned(T* listener) { append(listener, true); }

    // Removes the first entry of the listener, owned or frail.
    bool remove(T* listener) {
        PFrail<IBase> entry;
        return take(listener, entry);
    }

    // Removes the first entry of the listener as remove() and hands it to
    // entry, for an owner that lets an owned entry's reference go only once
    // it has left its lock.
    bool take(T* listener, PFrail<IBase>& entry) {
        const int32_t index = indexOf(listener);
        if (index < 0)
            return false;
        entry = (*m_entries)[index];
        m_entries->removeAt(index);
        m_known.erase(m_known.begin() + index);
        return true;
    }

    int32_t getCount() const { return m_entries->getCount(); }

    // The entry as an owned one: the caller keeps the listener alive while it
    // holds the result, even if the listener is removed meanwhile. A null
    // entry for a listener on its way out, which is never revived.
    PFrail<T> get(int32_t index) const {
        P<T> held = hold(m_known[static_cast<size_t>(index)]);
        return PFrail<T>(held.get(), true);
    }

    // The listener of an entry, with no reference taken: the owner keeps the
    // list from changing while it uses the pointer.
    T* at(int32_t index) const { return m_known[static_cast<size_t>(index)].typed; }

    // Whether an entry holds the listener.
    bool contains(T* listener) const { return indexOf(listener) >= 0; }

    // Every listener, the last entry first or the first entry first, each
    // held by a reference: a walk over the copy is untouched by removals
    // meanwhile, and a listener removed during the walk lives until the copy
    // goes. One whose last reference has gone is passed over, never revived:
    // a frail entry's listener removes itself as it dies. The owner takes the
    // copy under the lock that removal takes, so the listener is still there
    // to ask, and may call the listeners after unlocking.
    std::vector<P<T>> snapshotFromLast() const { return held(getCount() - 1, -1, -1); }
    std::vector<P<T>> snapshotFromFirst() const { return held(0, getCount(), 1); }

    // Calls visit with each listener from the last entry to the first, holding
    // a reference for the call, until a visit answers true; a listener
    // removed meanwhile is passed over. The walk goes over a snapshot, so a
    // visit that removes entries neither skips a listener nor calls one
    // twice. True when a visit answered true.
    template <class Visit>
    bool anyFromLast(Visit&& visit) const {
        for (const P<T>& listener : snapshotFromLast()) {
            if (contains(listener.get()) && visit(listener.get()))
                return true;
        }
        return false;
    }

    // Calls visit with every listener, the last entry first, as anyFromLast.
    template <class Visit>
    void visitFromLast(Visit&& visit) const {
        anyFromLast([&](T* listener) {
            visit(listener);
            return false;
        });
    }

private:
    // What is known of an entry's listener from the time it was added.
    struct Known {
        T* typed;
        // Null for a listener not counted by the library's base.
        const CReferencable* counted;
    };

    void append(T* listener, bool owned) {
        IBase* base = listener;
        m_known.push_back(Known{listener, dynamic_cast<const CReferencable*>(base)});
        try {
            m_entries->add(PFrail<IBase>(base, owned));
        } catch (...) {
            m_known.pop_back();
            throw;
        }
    }

    int32_t indexOf(const T* listener) const {
        for (size_t i = 0; i < m_known.size(); ++i) {
            if (m_known[i].typed == listener)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    // A reference to the listener unless it is on its way out.
    static P<T> hold(const Known& known) {
        if (!known.typed)
            return P<T>();
        if (!known.counted)
            return P<T>(known.typed);
        return known.counted->tryAddRef() ? P<T>::takeOver(known.typed) : P<T>();
    }

    std::vector<P<T>> held(int32_t from, int32_t end, int32_t step) const {
        std::vector<P<T>> listeners;
        listeners.reserve(static_cast<size_t>(getCount()));
        for (int32_t i = from; i != end; i += step) {
            P<T> listener = hold(m_known[static_cast<size_t>(i)]);
            if (listener)
                listeners.push_back(std::move(listener));
        }
        return listeners;
    }

    // Beside each entry of m_entries, at the same index.
    std::vector<Known> m_known;
};

} // namespace kivo
