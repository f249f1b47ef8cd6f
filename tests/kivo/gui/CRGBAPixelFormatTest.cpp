/*
 * Checks how an RGBA pixel format prints, stores and compares its nine numbers: the bits per
 * pixel, then a width and a shift for red, green, blue and alpha. The tests build formats through
 * the constructor, create, the copying constructor and assign, and read them back through the
 * named getters and the ones that take a channel index.
 */
#include "kivo/gui/CRGBAPixelFormat.h"

#include "kivo/CObject.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::gui;
using kivo::test::wideText;

namespace {

class COtherPixelFormat : public CObject, public virtual IPixelFormat {};

} // namespace

TEST(CRGBAPixelFormatTest, TextNamesEveryChannelWithABlankOnlyAfterR) {
    EXPECT_EQ(wideText(CRGBAPixelFormat(32, 8, 16, 8, 8, 8, 0, 8, 24).toString()),
              L"RGBA pixel format (bpp: 32, r: 8 bits at 16, g:8 bits at 8, b:8 bits at 0, a:8 bits at 24)");
    EXPECT_EQ(wideText(CRGBAPixelFormat(16, 5, 11, 6, 5, 5, 0, 0, 0).toString()),
              L"RGBA pixel format (bpp: 16, r: 5 bits at 11, g:6 bits at 5, b:5 bits at 0, a:0 bits at 0)");
}

TEST(CRGBAPixelFormatTest, ArgumentsComeInPairsAndAreReadBackPerChannel) {
    // The eight channel arguments run from 1 to 8, so channel n must give width 1 + 2n and shift 2
    // + 2n; blue, channel 2, gives 5 and 6. A swapped pair or channel would show.
    CRGBAPixelFormat format(24, 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(format.getBitsPerPixel(), 24);
    const int bits[] = {format.getRedBits(), format.getGreenBits(), format.getBlueBits(), format.getAlphaBits()};
    const int shifts[] = {format.getRedShift(), format.getGreenShift(), format.getBlueShift(),
                          format.getAlphaShift()};
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(bits[channel], 1 + 2 * channel);
        EXPECT_EQ(shifts[channel], 2 + 2 * channel);
        EXPECT_EQ(format.getChannelBits(channel), bits[channel]);
        EXPECT_EQ(format.getChannelShift(channel), shifts[channel]);
    }
    CRGBAPixelFormat copy(&format);
    EXPECT_TRUE(copy.equals(&format));
    CRGBAPixelFormat assigned;
    EXPECT_EQ(assigned.getBitsPerPixel(), 0);
    assigned.assign(&format);
    EXPECT_TRUE(assigned.equals(&format));
}

TEST(CRGBAPixelFormatTest, EqualsComparesEveryValueAndRefusesOtherFormats) {
    const P<CRGBAPixelFormat> dib = CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 8, 24);
    struct Case {
        P<IPixelFormat> other;
        bool equal;
    };
    // The unequal RGBA formats differ from the first in one respect each: pixel size, red and blue
    // shifts exchanged, alpha width, alpha shift. A format of another class and null compare as
    // unequal instead of raising an error.
    const Case cases[] = {
        {CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 8, 24), true},
        {CRGBAPixelFormat::create(24, 8, 16, 8, 8, 8, 0, 8, 24), false},
        {CRGBAPixelFormat::create(32, 8, 0, 8, 8, 8, 16, 8, 24), false},
        {CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 0, 24), false},
        {CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 8, 0), false},
        {make<COtherPixelFormat>(), false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dib->equals(c.other), c.equal) << (c.other ? wideText(c.other->toString()) : L"null");
}
