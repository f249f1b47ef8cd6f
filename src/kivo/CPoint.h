// A position in pixels: column x, row y.
#pragma once

#include <cstdint>

namespace kivo {

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
};

} // namespace kivo
