// A list of texts: `const char*` (Latin-1), `const wchar_t*` (UTF-16) or
// kivo::String. A count of -1 means up to the first null entry (a null
// pointer, or a null string); it is measured on first use and written back.
#pragma once

#include <cstdint>

namespace kivo {

class String;

namespace detail {
inline bool isNullEntry(const char* text) { return text == nullptr; }
inline bool isNullEntry(const wchar_t* text) { return text == nullptr; }
bool isNullEntry(const String& text);
} // namespace detail

template <class T>
struct TStringList {
    const T* texts;
    int32_t count;

    // Measures a count of -1 once, writing it back.
    int32_t measure() {
        if (count == -1) {
            int32_t n = 0;
            while (!detail::isNullEntry(texts[n]))
                ++n;
            count = n;
        }
        return count;
    }
};

} // namespace kivo
