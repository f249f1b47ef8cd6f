// A listener-list entry: owned entries hold a reference, frail ones only the pointer.
#pragma once

namespace kivo {

// Pairs a pointer with a flag that decides whether copying, assigning and destroying the entry
// touch the object's count; a frail entry does not notice its object's end, so it must go first.
template <class T>
class PFrail {
public:
    PFrail() : m_p(nullptr), m_owned(false) {}
    PFrail(T* p, bool owned) : m_p(p), m_owned(owned) { if (m_owned && m_p) m_p->addRef(); }
    PFrail(const PFrail& other) : m_p(other.m_p), m_owned(other.m_owned) {
        if (m_owned && m_p) m_p->addRef();
    }
    ~PFrail() { if (m_owned && m_p) m_p->release(); }

    PFrail& operator=(const PFrail& other) {
        // Counted before the old reference is released, so self-assignment cannot drop the last
        // one.
        if (other.m_owned && other.m_p) other.m_p->addRef();
        T* old = m_p;
        bool oldOwned = m_owned;
        m_p = other.m_p;
        m_owned = other.m_owned;
        if (oldOwned && old) old->release();
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    bool isOwned() const { return m_owned; }

private:
    T* m_p;
    bool m_owned;
};

} // namespace kivo
