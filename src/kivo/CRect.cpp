#include "kivo/CRect.h"

namespace kivo {

CRect CRect::intersect(const CRect& other) const {
    CRect result = *this;
    if (other.x > result.x) {
        result.width -= other.x - result.x;
        result.x = other.x;
    }
    if (other.y > result.y) {
        result.height -= other.y - result.y;
        result.y = other.y;
    }
    // Edges in 64 bits: rectangles near the int32 range must not wrap round.
    int64_t otherRight = int64_t(other.x) + other.width;
    if (otherRight < int64_t(x) + width)
        result.width = int32_t(otherRight - result.x);
    int64_t otherBottom = int64_t(other.y) + other.height;
    if (otherBottom < int64_t(y) + height)
        result.height = int32_t(otherBottom - result.y);
    if (result.width < 1 || result.height < 1)
        return CRect();
    return result;
}

} // namespace kivo
