// The boxed 32-bit floating-point number.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFloat.h"

namespace kivo {

// Holds one float that set replaces and get reads back; no lock guards it, so sharing threads must
// synchronise themselves.
class CFloat : public CObject, public virtual IFloat {
public:
    explicit CFloat(float value) : m_value(value) {}
    void set(float value) override { m_value = value; }
    float get() const override { return m_value; }

private:
    float m_value;
};

} // namespace kivo
