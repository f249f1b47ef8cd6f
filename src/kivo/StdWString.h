// Library text to and from std::wstring, for code that works on UTF-16
// units with the standard library before it calls Windows.
#pragma once

#include "kivo/String.h"

#include <string>

namespace kivo {

// Every UTF-16 unit of the text; a null string gives an empty one.
inline std::wstring wideOf(const String& text) {
    String units = String::toWChar(text);
    const wchar_t* data = static_cast<const wchar_t*>(units->getData());
    if (!data)
        return std::wstring();
    return std::wstring(data, static_cast<size_t>(units->getByteLength()) / sizeof(wchar_t));
}

inline String stringOf(const std::wstring& text) {
    return String::fromWChar(text.c_str(), static_cast<int>(text.size()));
}

} // namespace kivo
