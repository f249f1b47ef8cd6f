// The digit walk shared by the integer parsers of CInt and CInt64.
#pragma once

#include "kivo/String.h"

#include <cstdint>

namespace kivo {
namespace integertext {

// Raises CParseError "Error parsing integer.".
[[noreturn]] void throwParseError();

// The value of a digit, or -1 for a character that is no digit.
inline int digitValue(uint32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a' + 10);
    return -1;
}

// The leading digits of text, wrapping in U; count gets the digits read.
// No digit at all raises the parse error.
template <class U>
U parseDigits(const String& text, int32_t base, int& count) {
    U value = 0;
    count = 0;
    int length = text->getLength();
    StringPosition position{0, 0};
    for (int i = 0; i < length; ++i) {
        int digit = digitValue(text->nextChar(position));
        if (digit < 0 || digit >= base)
            break;
        value = static_cast<U>(value * static_cast<U>(base) + static_cast<U>(digit));
        ++count;
    }
    if (count == 0)
        throwParseError();
    return value;
}

template <class U>
U parseWholeUnsigned(const String& text, int32_t base) {
    int count = 0;
    U value = parseDigits<U>(text, base, count);
    if (count != text->getLength())
        throwParseError();
    return value;
}

// An optional "-" or "+" at the very start, then the digits.
template <class U>
U parseWholeSigned(const String& text, int32_t base) {
    uint32_t first = text->charAtChecked(0);
    bool negative = first == '-';
    bool sign = negative || first == '+';
    int count = 0;
    U value = sign ? parseDigits<U>(String(text->subString(1, -1)), base, count)
                   : parseDigits<U>(text, base, count);
    if (count + (sign ? 1 : 0) != text->getLength())
        throwParseError();
    return negative ? static_cast<U>(0 - value) : value;
}

} // namespace integertext
} // namespace kivo
