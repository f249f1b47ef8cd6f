// A listener list: each entry is owned (the list keeps a reference) or frail
// (the bare pointer; the listener removes itself before it dies). The list
// has no order of notification; each owner walks it in the order it promises.
#pragma once

#include "kivo/CFrailArrayTemplateBase.h"

#include <cstdint>
#include <vector>

namespace kivo {

template <class T>
class TFrailArray : public CFrailArrayTemplateBase {
public:
    // Appends a frail entry; no reference is taken.
    void add(T* listener) { m_entries->add(PFrail<IBase>(toBase(listener), false)); }

    // Appends an owned entry; the list keeps one reference.
    void addOwned(T* listener) { m_entries->add(PFrail<IBase>(toBase(listener), true)); }

    // Removes the first entry of the listener, owned or frail.
    bool remove(T* listener) { return m_entries->removeElement(PFrail<IBase>(toBase(listener), false)); }

    // Removes the first entry of the listener as remove() and hands it to
    // entry, for an owner that lets an owned entry's reference go only once
    // it has left its lock.
    bool take(T* listener, PFrail<IBase>& entry) {
        for (int32_t i = 0; i < getCount(); ++i) {
            if ((*m_entries)[i].get() == toBase(listener)) {
                entry = (*m_entries)[i];
                m_entries->removeAt(i);
                return true;
            }
        }
        return false;
    }

    int32_t getCount() const { return m_entries->getCount(); }

    // The entry as an owned one: the caller keeps the listener alive while it
    // holds the result, even if the listener is removed meanwhile. A listener
    // that is not a T gives a null entry.
    PFrail<T> get(int32_t index) const { return PFrail<T>(at(index), true); }

    // The listener of an entry, with no reference taken: the owner keeps the
    // list from changing while it uses the pointer. Null for a listener that
    // is not a T.
    T* at(int32_t index) const { return dynamic_cast<T*>((*m_entries)[index].get()); }

    // Whether an entry holds the listener.
    bool contains(T* listener) const {
        for (int32_t i = 0; i < getCount(); ++i) {
            if ((*m_entries)[i].get() == toBase(listener))
                return true;
        }
        return false;
    }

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
    static IBase* toBase(T* listener) { return listener; }

    std::vector<P<T>> held(int32_t from, int32_t end, int32_t step) const {
        std::vector<P<T>> listeners;
        listeners.reserve(static_cast<size_t>(getCount()));
        for (int32_t i = from; i != end; i += step) {
            T* listener = at(i);
            if (!listener)
                continue;
            const CReferencable* counted = dynamic_cast<const CReferencable*>(toBase(listener));
            if (!counted)
                listeners.push_back(P<T>(listener));
            else if (counted->tryAddRef())
                listeners.push_back(P<T>::takeOver(listener));
        }
        return listeners;
    }
};

} // namespace kivo
