// The boxed boolean.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IBool.h"

namespace kivo {

// Keeps one bool that set overwrites in place, so whoever shares the object sees the new value.
class CBool : public CObject, public virtual IBool {
public:
    explicit CBool(bool value) : m_value(value) {}
    void set(bool value) override { m_value = value; }
    bool get() const override { return m_value; }

private:
    bool m_value;
};

} // namespace kivo
