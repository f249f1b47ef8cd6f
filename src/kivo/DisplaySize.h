// The width and height of a display mode, in pixels.
#pragma once

namespace kivo {

struct DisplaySize {
    int width;
    int height;
};

} // namespace kivo
