// The boxed 32-bit integer, and the integer text conversions: parsing takes
// the whole text (an optional sign, then digits of the base) or raises
// CParseError "Error parsing integer."; overflow wraps silently.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IInt.h"
#include "kivo/String.h"

namespace kivo {

class CInt : public CObject, public virtual IInt {
public:
    explicit CInt(int32_t value) : m_value(value) {}
    void set(int32_t value) override { m_value = value; }
    int32_t get() const override { return m_value; }

    // Digits are "0"-"9", then "A"-"Z" and "a"-"z" for 10 to 35; a digit not
    // below the base ends the number.
    static int32_t parse(const String& text, int32_t base);
    // Digits only: no sign.
    static uint32_t parseUnsigned(const String& text, int32_t base);
    // Decimal, "-" for negative values, no padding.
    static String toString(int32_t value);
    using CObject::toString;

private:
    int32_t m_value;
};

} // namespace kivo
