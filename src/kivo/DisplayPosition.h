// The desktop coordinates of a display mode's top-left corner.
#pragma once

namespace kivo {

struct DisplayPosition {
    int x;
    int y;
};

} // namespace kivo
