// Locates a character inside a string by its index and by the byte offset at
// which it starts, so that walks over variable-width text never rescan it.
#pragma once

#include <cstdint>

namespace kivo {

struct StringPosition {
    int32_t charIndex;
    int32_t byteOffset;

    // {-1,-1}: read as the end where a position is taken, and answered by
    // every search that finds nothing.
    static constexpr StringPosition end() { return StringPosition{-1, -1}; }
    constexpr bool isEnd() const { return charIndex == -1; }

    constexpr bool operator==(const StringPosition& other) const {
        return charIndex == other.charIndex && byteOffset == other.byteOffset;
    }
    constexpr bool operator!=(const StringPosition& other) const { return !(*this == other); }
};

} // namespace kivo
