// One reference to a COM interface, released when the holder goes, so that
// every early return and every exception lets the object go.
#pragma once

#include <unknwn.h>

#include <utility>

namespace kivo {
namespace win32 {

template <class T>
class TComPointer {
public:
    TComPointer() : m_p(nullptr) {}
    // Takes over the caller's reference.
    explicit TComPointer(T* adopted) : m_p(adopted) {}
    TComPointer(TComPointer&& other) noexcept : m_p(other.detach()) {}
    TComPointer& operator=(TComPointer&& other) noexcept {
        if (this != &other) {
            reset();
            m_p = other.detach();
        }
        return *this;
    }
    TComPointer(const TComPointer&) = delete;
    TComPointer& operator=(const TComPointer&) = delete;
    ~TComPointer() { reset(); }

    // A reference of its own to an object someone else holds.
    static TComPointer share(T* object) {
        if (object)
            object->AddRef();
        return TComPointer(object);
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // For an out parameter: the old reference is released first.
    T** receive() {
        reset();
        return &m_p;
    }
    void** receiveVoid() { return reinterpret_cast<void**>(receive()); }

    // Hands the reference to the caller.
    T* detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    void reset() {
        if (m_p) {
            T* p = m_p;
            m_p = nullptr;
            p->Release();
        }
    }

private:
    T* m_p;
};

} // namespace win32
} // namespace kivo
