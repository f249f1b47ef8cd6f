// A display's rectangle on the desktop: top-left corner and size, in pixels.
#pragma once

namespace kivo {

struct DisplayRect {
    int x;
    int y;
    int width;
    int height;
};

} // namespace kivo
