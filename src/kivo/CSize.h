// A width and a height in pixels, as icons and images report their size.
#pragma once

#include <cstdint>

namespace kivo {

struct CSize {
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace kivo
