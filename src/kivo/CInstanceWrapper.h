// The object handle: one counted reference to a library object, or none.
// Destroying the handle releases the reference; the object lives on while
// others hold it.
#pragma once

#include "kivo/Cast.h"
#include "kivo/IBase.h"
#include "kivo/IInstanceWrapper.h"
#include "kivo/P.h"

namespace kivo {

class CInstanceWrapper : public IInstanceWrapper {
public:
    // Adds a reference to object when it is not null.
    explicit CInstanceWrapper(IBase* object) : m_object(object) {}

    CInstanceWrapper(const CInstanceWrapper&) = delete;
    CInstanceWrapper& operator=(const CInstanceWrapper&) = delete;

    bool hasObject() const { return m_object.get() != nullptr; }

    // The object as T with a reference added; null when the handle holds no
    // object or one that does not implement T.
    template <class T>
    P<T> getObject() const {
        return P<T>(cast<T>(m_object.get(), true));
    }

private:
    P<IBase> m_object;
};

} // namespace kivo
