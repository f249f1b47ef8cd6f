/*
 * Checks the global opacity table: entry alpha holds alpha * 65536 / 255 rounded down, plus one,
 * so 127 gives 32639 + 1 = 32640 and 255 gives 65537.
 */
#include "kivo/gui/COpacityFactorTable.h"

#include <gtest/gtest.h>

using namespace kivo::gui;

TEST(COpacityFactorTableTest, FactorsAreAlphaOver255InFixedPointOneUnitHigh) {
    const uint32_t* factors = COpacityFactorTable::getGlobal().getFactors();
    struct Case {
        int alpha;
        uint32_t factor;
    };
    const Case cases[] = {{0, 1},         {1, 258},        {127, 32640},
                          {128, 32897},   {254, 65279},    {255, 65537}};
    for (const Case& c : cases)
        EXPECT_EQ(factors[c.alpha], c.factor) << c.alpha;
}

TEST(COpacityFactorTableTest, ComplementaryFactorsSumToOneAndAUnitOrTwo) {
    const uint32_t* factors = COpacityFactorTable::getGlobal().getFactors();
    for (int alpha = 0; alpha < 256; ++alpha) {
        // Only the pair 0 and 255 divides without a remainder and sums to 1 + 65537 = 65538. For
        // the other pairs rounding down costs one unit, as in 32640 + 32897 = 65537 for 127 and
        // 128.
        uint32_t sum = factors[alpha] + factors[255 - alpha];
        EXPECT_TRUE(sum == 65537u || sum == 65538u) << alpha;
    }
}
