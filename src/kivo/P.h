// Counted smart pointers: P<T> to a mutable object, PC<T> to a const one.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace kivo {

template <class T>
class P {
public:
    P() : m_p(nullptr) {}
    P(std::nullptr_t) : m_p(nullptr) {}
    P(T* p) : m_p(p) { if (m_p) m_p->addRef(); }
    P(const P& other) : m_p(other.m_p) { if (m_p) m_p->addRef(); }
    template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    P(const P<U>& other) : m_p(other.get()) { if (m_p) m_p->addRef(); }
    P(P&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    P(P<U>&& other) noexcept : m_p(other.detach()) {}
    ~P() { if (m_p) m_p->release(); }

    P& operator=(T* p) {
        if (p) p->addRef();
        T* old = m_p;
        m_p = p;
        if (old) old->release();
        return *this;
    }
    P& operator=(const P& other) { return *this = other.m_p; }
    template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    P& operator=(const P<U>& other) { return *this = static_cast<T*>(other.get()); }
    P& operator=(P&& other) noexcept {
        if (this != &other) {
            T* old = m_p;
            m_p = other.m_p;
            other.m_p = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    P& operator=(P<U>&& other) noexcept {
        T* old = m_p;
        m_p = other.detach();
        if (old) old->release();
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Takes over the initial reference of a fresh object (count stays 1).
    static P takeOver(T* fresh) { P p; p.m_p = fresh; return p; }

    // Gives up the reference without releasing it.
    T* detach() { T* p = m_p; m_p = nullptr; return p; }

private:
    T* m_p;
};

// PC<T> is a P over a const object; the count rules are the same.
template <class T>
using PC = P<const T>;

// Builds a new object and returns it with its initial reference: count 1.
template <class T, class... A>
P<T> make(A&&... args) {
    return P<T>::takeOver(new T(std::forward<A>(args)...));
}

} // namespace kivo
