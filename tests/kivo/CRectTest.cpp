/*
 * Runs CRect::intersect over a table of rectangle pairs, written as x, y, width and height; a pair
 * without overlap must give all zeros, position included.
 */
#include "kivo/CRect.h"

#include <gtest/gtest.h>

using kivo::CRect;

namespace kivo {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of CRect
// for failures to show readable numbers.
void PrintTo(const CRect& r, std::ostream* out) {
    *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
} // namespace kivo

TEST(CRectTest, IntersectKeepsTheCommonPartAndEmptiesWhatDoesNotOverlap) {
    struct Case {
        CRect a, b, expected;
    };
    // In {0, 0, 10, 10} with {-5, 3, 8, 100}, x runs from 0 to -5 + 8 = 3 and y from 3 to 10,
    // which gives {0, 3, 3, 7}. In the last row the first rectangle ends at -1, so from -5 the
    // width is 4.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
        {{2, 2, 3, 3}, {0, 0, 10, 10}, {2, 2, 3, 3}},
        // Touching edges share no pixel.
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 0, 0, 0}},
        {{10, 0, 5, 5}, {0, 0, 10, 10}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {-5, 3, 8, 100}, {0, 3, 3, 7}},
        {{0, 0, 10, 10}, {0, 0, 0, 10}, {0, 0, 0, 0}},
        // Starts at the two ends of the int32 range: subtracted in 32 bits
        // they would wrap round into an overlap.
        {{-2000000000, 0, 10, 10}, {2000000000, 0, 10, 10}, {0, 0, 0, 0}},
        {{2000000000, 0, 10, 10}, {-2000000000, 0, 10, 10}, {0, 0, 0, 0}},
        {{0, -2000000000, 10, 10}, {0, 2000000000, 10, 10}, {0, 0, 0, 0}},
        {{2147483600, 0, 47, 10}, {2147483640, 0, 7, 5}, {2147483640, 0, 7, 5}},
        {{-2147483647 - 1, 0, 2147483647, 1}, {-5, 0, 10, 1}, {-5, 0, 4, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.intersect(c.b), c.expected) << ::testing::PrintToString(c.a) << " and "
                                                   << ::testing::PrintToString(c.b);
}
