// The boxed 64-bit floating-point number, and its text conversions in the
// forms of the Windows C runtime ("%g": one million is "1e+006").
#pragma once

#include "kivo/CObject.h"
#include "kivo/IDouble.h"
#include "kivo/String.h"

namespace kivo {

class CDouble : public CObject, public virtual IDouble {
public:
    explicit CDouble(double value) : m_value(value) {}
    void set(double value) override { m_value = value; }
    double get() const override { return m_value; }

    // The whole text: an optional sign, digits with an optional point and
    // fraction (a digit on at least one side), and an optional exponent
    // introduced by e, E, d or D. Anything else, white space included,
    // raises CParseError "kivo.CDouble.parseError".
    static double parse(const String& text);
    // "%g": six significant digits, exponent with sign and three digits.
    static String toString(double value);
    using CObject::toString;

private:
    double m_value;
};

} // namespace kivo
