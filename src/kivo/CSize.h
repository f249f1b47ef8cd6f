// A width and a height in pixels, as icons, images and drawing report their
// size.
#pragma once

#include <cstdint>

namespace kivo {

struct CSize {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const CSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const CSize& other) const { return !(*this == other); }
};

} // namespace kivo
