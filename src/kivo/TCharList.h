// A list of characters given as units: char (Latin-1), wchar_t (UTF-16, a
// surrogate pair is one character) or unsigned int (UTF-32). A count of -1
// means up to the first 0 unit; it is measured on first use and written back.
#pragma once

#include <cstdint>

namespace kivo {

template <class T>
struct TCharList {
    const T* units;
    int32_t count;

    // Measures a count of -1 once, writing it back.
    int32_t measure() {
        if (count == -1) {
            int32_t n = 0;
            while (units[n])
                ++n;
            count = n;
        }
        return count;
    }
};

} // namespace kivo
