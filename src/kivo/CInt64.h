// The boxed 64-bit integer, and the 64-bit forms of the integer text
// conversions of CInt.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IInt64.h"
#include "kivo/String.h"

namespace kivo {

class CInt64 : public CObject, public virtual IInt64 {
public:
    explicit CInt64(int64_t value) : m_value(value) {}
    void set(int64_t value) override { m_value = value; }
    int64_t get() const override { return m_value; }

    static int64_t parse(const String& text, int32_t base);
    static uint64_t parseUnsigned(const String& text, int32_t base);
    static String toString(int64_t value);
    using CObject::toString;

private:
    int64_t m_value;
};

} // namespace kivo
