// The reference count shared by every library object.
#pragma once

#include <cstdint>

namespace kivo {

class CReferencable {
public:
    // Value the count is moved to when the last reference goes, so that
    // reference traffic during destruction never reaches 0 again.
    static constexpr int32_t kDestroyingCount = -1000000;

    CReferencable() : m_count(1) {}
    // Copies are made only by the exception machinery; they take the source's count.
    CReferencable(const CReferencable& other) : m_count(other.m_count) {}
    CReferencable& operator=(const CReferencable&) { return *this; }
    virtual ~CReferencable() {}

    virtual void addRef() const;
    virtual void release() const;
    virtual void destroy() const;

    // Adds a reference unless the last one has gone, for a holder that finds
    // the object through a pointer it does not own and must not revive an
    // object on its way out. Not virtual: safe while destructors run.
    bool tryAddRef() const;

    int32_t getReferenceCount() const { return m_count; }

protected:
    // For classes that take their objects back instead of destroying them:
    // drops one reference and tells whether it was the last (the count is 0 then).
    bool dropReference() const;
    // Destroys an object whose last reference dropReference took.
    void destroyReleased() const;

private:
    mutable volatile int32_t m_count;
};

} // namespace kivo
