// A rectangle of pixels: top-left corner x, y and its width and height. It
// covers the columns x to x + width - 1 and the rows y to y + height - 1; a
// width or height below 1 makes it empty. Scans report their region as one,
// images take one to limit a scan, the drawing code keeps its clips in them.
#pragma once

#include <cstdint>

namespace kivo {

struct CRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The part of this rectangle that also lies in other; all zero when
    // they do not overlap (touching rectangles included).
    CRect intersect(const CRect& other) const;

    bool operator==(const CRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const CRect& other) const { return !(*this == other); }
};

} // namespace kivo
