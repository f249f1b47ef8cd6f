/*
 * Counts references atomically and destroys the object when the last one goes; release does both,
 * while dropReference and destroyReleased split the steps for classes that reuse their objects.
 */
#include "kivo/CReferencable.h"

#include "kivo/Atomic.h"

namespace kivo {

void CReferencable::addRef() const {
    atomicIncrement(&m_count);
}

void CReferencable::release() const {
    if (atomicDecrement(&m_count))
        return;
    m_count = kDestroyingCount;
    destroy();
}

bool CReferencable::tryAddRef() const {
    return atomicIncrementIfPositive(&m_count);
}

bool CReferencable::dropReference() const {
    return !atomicDecrement(&m_count);
}

void CReferencable::destroyReleased() const {
    m_count = kDestroyingCount;
    destroy();
}

void CReferencable::destroy() const {
    delete this;
}

} // namespace kivo
