// A node holding one value, set at construction and never changed.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IVariant.h"

namespace kivo {

template <class T>
class CVariant : public CObject, public virtual IVariant {
public:
    explicit CVariant(const T& value) : m_value(value) {}

    virtual T getValue() const { return m_value; }

protected:
    const T m_value;
};

} // namespace kivo
