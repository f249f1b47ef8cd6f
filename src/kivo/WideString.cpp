/*
 * Copies a string up to its first NUL into a new terminated array, which freeWideString releases
 * with the matching delete[].
 */
#include "kivo/WideString.h"

#include <cstring>

namespace kivo {

wchar_t* newWideString(const String& text) {
    String wide = String::toWChar(text);
    const wchar_t* units = static_cast<const wchar_t*>(wide->getData());
    // Null data counts as no units, so it is never read.
    size_t count = units ? static_cast<size_t>(wide->getByteLength()) / sizeof(wchar_t) : 0;
    size_t length = 0;
    while (length < count && units[length] != 0)
        ++length;
    wchar_t* copy = new wchar_t[length + 1];
    if (length)
        std::memcpy(copy, units, length * sizeof(wchar_t));
    copy[length] = 0;
    return copy;
}

void freeWideString(wchar_t* text) {
    delete[] text;
}

} // namespace kivo
