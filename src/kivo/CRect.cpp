#include "kivo/CRect.h"

#include <algorithm>
#include <cstdint>

namespace kivo {

CRect CRect::intersect(const CRect& other) const {
    // Every edge in 64 bits: rectangles near the ends of the int32 range must
    // not wrap round into an overlap. The result is never wider or taller
    // than either rectangle.
    const int64_t left = std::max<int64_t>(x, other.x);
    const int64_t top = std::max<int64_t>(y, other.y);
    const int64_t right = std::min(int64_t(x) + width, int64_t(other.x) + other.width);
    const int64_t bottom = std::min(int64_t(y) + height, int64_t(other.y) + other.height);
    if (right - left < 1 || bottom - top < 1)
        return CRect();
    return CRect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

} // namespace kivo
