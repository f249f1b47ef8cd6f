/*
 * Tests of a drawing surface that keeps its pixels in a GDI bitmap section and exposes them as an
 * RGBA image. Each drawing test makes a small surface, draws through it and reads the 32-bit
 * pixels straight from the image buffer. Full opacity, half opacity, text, ellipses and images are
 * checked separately, since their exact shades differ with the way the ink is mixed. Later tests
 * check failed creation and the lifetime of the handles, with GDI calls replaced where an error
 * has to be forced. Those replacements share two globals, which hold the last memory DC and the
 * bitmap found in it.
 */
#include "kivo/gui/win32/CDIBDraw.h"

#include "kivo/CError.h"
#include "kivo/TestText.h"
#include "kivo/gui/CRGBAImage.h"
#include "kivo/gui/win32/GdiFunctionsOverride.h"
#include "kivo/gui/win32/IWin32Font.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kivo;
using namespace kivo::gui;
using namespace kivo::gui::win32;
using kivo::test::wideText;

namespace {

// Opens the scratch steps to the tests.
class CTestDIBDraw : public CDIBDraw {
public:
    explicit CTestDIBDraw(const CSize& size) : CDIBDraw(size) {}
    using CDIBDraw::composeScratch;
    using CDIBDraw::getScratch;
    using CDIBDraw::prepareScratch;
    using CDIBDraw::restoreScratch;
};

// The pointer goes into the image's own buffer, so it is good only while something keeps that
// image alive.
uint32_t* pixelsOf(const P<IRGBAImage>& image) {
    return reinterpret_cast<uint32_t*>(image->getBuffer());
}

// Uses the width as the row pitch, which works because rows of 32-bit pixels need no padding.
// There is no range check: x equal to the width reads the first pixel of the next row.
uint32_t pixelAt(const P<IRGBAImage>& image, int x, int y) {
    return pixelsOf(image)[y * image->getSize().width + x];
}

std::vector<uint32_t> allPixels(const P<IRGBAImage>& image) {
    CSize size = image->getSize();
    return std::vector<uint32_t>(pixelsOf(image), pixelsOf(image) + size.width * size.height);
}

// Builds an image by calling pixel for each place, row by row. The format puts red at bit 16,
// green at 8, blue at 0 and alpha at 24, so a value such as 0xFF336699 compares directly with what
// pixelAt reads from a surface.
P<CRGBAImage> imageOf(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    P<CRGBAPixelFormat> format = CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 8, 24);
    P<CRGBAImage> image = make<CRGBAImage>(nullptr, CSize{width, height}, format.get(), 0, true);
    uint32_t* bits = reinterpret_cast<uint32_t*>(image->getBuffer());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = pixel(x, y);
    // The loop wrote straight into the buffer, so the opaque state has to be worked out after it,
    // from the final alpha values.
    image->updateOpaque();
    return image;
}

// Gives each place its own opaque colour: (2, 1) becomes 0xFF281440. Keep x and y at 12 or below,
// because 13 * 20 = 260 no longer fits in a byte and would spill into the next channel.
uint32_t patternAt(int x, int y) {
    return 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | 0x40;
}

HDC WINAPI noDC(HDC) {
    return nullptr;
}

HDC g_memoryDC = nullptr;
HGDIOBJ g_section = nullptr;

// Makes a real memory DC and remembers it, so that failingLookUp can look inside it and the test
// can ask later whether it still exists.
HDC WINAPI recordedDC(HDC dc) {
    g_memoryDC = CreateCompatibleDC(dc);
    return g_memoryDC;
}

// Fails the end of attach, when the section is already in the memory DC.
AlphaBlendFunction failingLookUp() {
    // The bitmap selected at this moment is the surface's section. It has to be noted before the
    // throw, since the test has no other way to reach the handle of a surface that was never
    // returned.
    g_section = GetCurrentObject(g_memoryDC, OBJ_BITMAP);
    throw CError(String("no msimg32"));
}

// The bytes the system maps after the image's own, which no drawing may touch.
std::vector<uint8_t> bytesBeyond(const P<IRGBAImage>& image) {
    // One past the last row, found from the stride and height.
    uint8_t* end = image->getBuffer() + image->getStride() * image->getSize().height;
    MEMORY_BASIC_INFORMATION region = {};
    if (!VirtualQuery(end, &region, sizeof(region)))
        return {};
    // VirtualQuery rounds the address down to its page, so the region may begin before end. Its
    // far edge must therefore be counted from BaseAddress and not from end.
    uint8_t* mapped = static_cast<uint8_t*>(region.BaseAddress) + region.RegionSize;
    return std::vector<uint8_t>(end, mapped);
}

// A font that hands out its handle until it is told to fail.
class CFailingFont : public CObject, public virtual IWin32Font {
public:
    explicit CFailingFont(const P<IFont>& font) : failing(false), m_font(font) {}
    // Public so that a test can let setFont succeed first and make only a later request for the
    // handle fail.
    bool failing;

    String getName() override { return m_font->getName(); }
    int32_t getStyle() override { return m_font->getStyle(); }
    int32_t getAntialiasing() override { return m_font->getAntialiasing(); }
    int32_t getSize() override { return m_font->getSize(); }
    int32_t getAscent() override { return m_font->getAscent(); }
    int32_t getDescent() override { return m_font->getDescent(); }
    int32_t getExternalLeading() override { return m_font->getExternalLeading(); }
    P<IFont> createDerivedFont(int32_t size, int32_t style) override { return m_font->createDerivedFont(size, style); }
    HFONT getHFONT() override {
        if (failing)
            throw CError(String("no font"));
        // The wrapped font must itself be an IWin32Font, as the cast result is used without a
        // check.
        return dynamic_cast<IWin32Font*>(m_font.get())->getHFONT();
    }

private:
    P<IFont> m_font;
};

TEST(CDIBDrawTest, NewSurfaceIsOpaqueBlack) {
    P<CDIBDraw> surface = CDIBDraw::create(CSize{16, 16});
    P<IRGBAImage> image = surface->getRGBAImage();
    EXPECT_EQ(allPixels(image), std::vector<uint32_t>(256, 0xFF000000u));
    EXPECT_TRUE(image->isOpaque());
    // 16 pixels of 4 bytes each, with no padding.
    EXPECT_EQ(image->getStride(), 64);
    // Both getters must lead to one object. The cast to IImage makes the two pointers comparable,
    // as a base class may sit at another address within the object.
    EXPECT_EQ(surface->getImage().get(), static_cast<IImage*>(image.get()));
    EXPECT_NE(surface->getHDC(), nullptr);
}

TEST(CDIBDrawTest, FullOpacityOnAnOpaqueImageDrawsWithGDIAndKeepsAlpha) {
    // Each entry runs on a fresh surface, so a shape that loses alpha or draws nothing cannot hide
    // behind an earlier one. The index printed on an alpha failure counts from 1.
    const std::function<void(IDraw&)> primitives[] = {
        [](IDraw& d) { d.setPixel(CPoint{3, 3}); },
        [](IDraw& d) { d.drawLine(CPoint{0, 0}, CPoint{15, 9}); },
        [](IDraw& d) { d.drawRect(CRect{1, 1, 10, 10}); },
        [](IDraw& d) { d.fillRect(CRect{2, 2, 4, 4}); },
        [](IDraw& d) { d.drawEllipse(CRect{1, 1, 14, 14}, 2); },
        [](IDraw& d) { d.fillEllipse(CRect{1, 1, 14, 14}); },
        [](IDraw& d) { d.drawText(CPoint{0, 0}, String("Wg")); },
    };
    int index = 0;
    for (const auto& draw : primitives) {
        ++index;
        P<CDIBDraw> surface = CDIBDraw::create(CSize{16, 16});
        surface->setColor(0x00FFFFFF);
        draw(*surface);
        int white = 0;
        for (uint32_t pixel : allPixels(surface->getRGBAImage())) {
            // GDI itself leaves zero in the alpha byte of 32-bit pixels it writes, so 0xFF here
            // shows that the surface puts alpha back after drawing.
            EXPECT_EQ(pixel >> 24, 0xFFu) << index;
            white += pixel == 0xFFFFFFFFu;
        }
        EXPECT_GT(white, 0);
    }
    P<CDIBDraw> surface = CDIBDraw::create(CSize{16, 16});
    surface->setColor(0x00112233);
    surface->fillRect(CRect{2, 2, 4, 4});
    // Colours given to setColor carry red in the lowest byte, while the pixels carry blue there.
    // So 0x00112233 is stored as 0xFF332211. The rectangle starts at 2 and is 4 wide, which makes
    // 5 its last column and 6 the first untouched one.
    EXPECT_EQ(pixelAt(surface->getRGBAImage(), 5, 5), 0xFF332211u);
    EXPECT_EQ(pixelAt(surface->getRGBAImage(), 6, 5), 0xFF000000u);
}

TEST(CDIBDrawTest, AnImageThatIsNotOpaqueIsDrawnInSoftwareKeepingItsAlpha) {
    P<CDIBDraw> surface = CDIBDraw::create(CSize{8, 8});
    P<IRGBAImage> image = surface->getRGBAImage();
    // Zero opacity clears the alpha bytes, and with them the opaque state that a new surface
    // starts with.
    image->fill(0x000000, 0.0);
    ASSERT_FALSE(image->isOpaque());
    surface->setColor(0x000000FF);
    surface->fillRect(CRect{2, 2, 3, 3});
    // The red ink arrives although alpha is 0, and alpha stays 0. The surface opacity is still
    // full here, so it is the image's state that matters.
    EXPECT_EQ(pixelAt(image, 2, 2), 0x00FF0000u);
    EXPECT_EQ(pixelAt(image, 4, 4), 0x00FF0000u);
    EXPECT_EQ(pixelAt(image, 5, 5), 0x00000000u);
}

TEST(CDIBDrawTest, HalfOpacityRoundsHalvesToEven) {
    // With opacity 0.5 the result is the mean of old and colour, and a mean that ends in .5 goes
    // to the even neighbour: 0 and 255 give 127.5 and so 128, 1 and 0 give 0.5 and so 0, 5 and 0
    // give 2.5 and so 2, 7 and 0 give 3.5 and so 4. Plain rounding up would fail on 1, 5 and the
    // pair 2 and 3.
    struct Case {
        uint8_t old, colour, mixed;
    } cases[] = {{0, 255, 128}, {255, 0, 128}, {1, 0, 0}, {3, 0, 2}, {5, 0, 2}, {7, 0, 4}, {2, 3, 2}, {100, 100, 100}};
    const std::function<void(IDraw&)> ways[] = {
        [](IDraw& d) { d.setPixel(CPoint{0, 0}); },
        [](IDraw& d) { d.fillRect(CRect{0, 0, 1, 1}); },
    };
    for (const auto& way : ways) {
        for (const Case& c : cases) {
            P<CDIBDraw> surface = CDIBDraw::create(CSize{2, 1});
            uint8_t* pixel = surface->getRGBAImage()->getBuffer();
            // Only the three colour bytes are set. The fourth keeps the 255 of a new surface, so
            // the image stays opaque.
            pixel[0] = pixel[1] = pixel[2] = c.old;
            surface->setOpacity(0.5);
            // The factor copies one value into all three channels, so their order does not matter
            // in this test.
            surface->setColor(uint32_t(c.colour) * 0x010101u);
            way(*surface);
            EXPECT_EQ(int(pixel[0]), int(c.mixed)) << int(c.old) << " " << int(c.colour);
            EXPECT_EQ(int(pixel[2]), int(c.mixed)) << int(c.old) << " " << int(c.colour);
            EXPECT_EQ(int(pixel[3]), 255);
            EXPECT_EQ(pixelAt(surface->getRGBAImage(), 1, 0), 0xFF000000u);
        }
    }
}

TEST(CDIBDrawTest, SoftwarePixelsStayInsideTheImageAndTheClip) {
    P<CDIBDraw> surface = CDIBDraw::create(CSize{16, 16});
    surface->setOpacity(0.5);
    surface->setColor(0x00FFFFFF);
    const std::vector<uint32_t> before = allPixels(surface->getRGBAImage());
    surface->setPixel(CPoint{-1, 0});
    // Just past the right edge. Without a check on x this would land on the first pixel of row 4,
    // inside the buffer, where the comparison below would see it.
    surface->setPixel(CPoint{16, 3});
    surface->setPixel(CPoint{3, 16});
    // Covers columns -5 to -1 and so ends right before the image, although its rows run past both
    // the top and the bottom.
    surface->fillRect(CRect{-5, -5, 5, 30});
    surface->translate(CPoint{4, 4});
    // The clip is given in translated coordinates, so it leaves columns and rows 4 to 7 of the
    // image open. The three calls after it each miss that square by one pixel.
    surface->pushClip(CRect{0, 0, 4, 4});
    surface->setPixel(CPoint{4, 0});
    surface->setPixel(CPoint{-1, 2});
    surface->fillRect(CRect{4, 4, 10, 10});
    EXPECT_EQ(allPixels(surface->getRGBAImage()), before);

    // The last place inside the clip: (3, 3) moved by (4, 4) is (7, 7). White at half opacity over
    // black is 127.5, which rounds to 128, or 0x80.
    surface->setPixel(CPoint{3, 3});
    EXPECT_EQ(pixelAt(surface->getRGBAImage(), 7, 7), 0xFF808080u);
}

TEST(CDIBDrawTest, BlendedLinesAndRectanglesMixEachPixelOnce) {
    P<CDIBDraw> surface = CDIBDraw::create(CSize{8, 8});
    surface->setOpacity(0.5);
    surface->setColor(0x00FFFFFF);
    surface->drawLine(CPoint{0, 0}, CPoint{3, 1});
    surface->drawRect(CRect{2, 3, 4, 3});
    // The line gives 4 pixels, both ends included, and the 4 by 3 outline gives 10. A corner mixed
    // twice would go from 0x80 on to 0xC0 and break the comparison.
    std::vector<uint32_t> expected(64, 0xFF000000u);
    const CPoint mixed[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1},                   // the line
                            {2, 3}, {3, 3}, {4, 3}, {5, 3}, {2, 5}, {3, 5}, // the outline
                            {4, 5}, {5, 5}, {2, 4}, {5, 4}};
    for (const CPoint& p : mixed)
        expected[p.y * 8 + p.x] = 0xFF808080u;
    EXPECT_EQ(allPixels(surface->getRGBAImage()), expected);
}

TEST(CDIBDrawTest, BlendedEllipsesChangeOnlyTheEllipseAndShareOneScratch) {
    P<CTestDIBDraw> surface = make<CTestDIBDraw>(CSize{16, 16});
    surface->setOpacity(0.5);
    surface->setColor(0x00FFFFFF);
    // The scratch is made on first need, so a surface that has not blended a shape yet carries
    // none.
    EXPECT_EQ(surface->getScratch(), nullptr);
    surface->fillEllipse(CRect{2, 2, 12, 12});
    P<IRGBAImage> image = surface->getRGBAImage();
    EXPECT_EQ(pixelAt(image, 0, 0), 0xFF000000u);
    // The corner lies inside the ellipse's rectangle but outside its curve, so it shows that the
    // rectangle is not blended as a whole.
    EXPECT_EQ(pixelAt(image, 2, 2), 0xFF000000u);
    EXPECT_EQ(pixelAt(image, 15, 15), 0xFF000000u);
    // Shapes that go through the scratch come out as 0x7F, while blended single pixels and
    // rectangles round the same 127.5 to 0x80. Do not expect the two ways to match.
    EXPECT_EQ(pixelAt(image, 8, 8), 0xFF7F7F7Fu);
    EXPECT_EQ(pixelAt(image, 2, 8), 0xFF7F7F7Fu);
    for (uint32_t pixel : allPixels(image))
        EXPECT_EQ(pixel >> 24, 0xFFu);

    CDIBDraw* scratch = surface->getScratch();
    ASSERT_NE(scratch, nullptr);
    surface->drawEllipse(CRect{0, 0, 16, 16}, 1);
    surface->drawText(CPoint{1, 1}, String("W"));
    // Outline and text reuse the scratch that the filled ellipse made, so repeated blending does
    // not allocate a new one each time.
    EXPECT_EQ(surface->getScratch(), scratch);
    EXPECT_EQ(static_cast<CTestDIBDraw*>(scratch)->getScratch(), nullptr);
    EXPECT_TRUE(scratch->getRGBAImage()->isOpaque());
    EXPECT_TRUE(scratch->getClip() == surface->getClip());
}

TEST(CDIBDrawTest, AShapeThatFailsOnTheScratchLeavesItInPlaceForTheNext) {
    P<CTestDIBDraw> surface = make<CTestDIBDraw>(CSize{16, 16});
    P<CDIBDraw> expected = CDIBDraw::create(CSize{16, 16});
    // Both surfaces get the same state, but only the first goes through the failure. The second
    // then shows what the ellipse should look like.
    for (CDIBDraw* draw : {static_cast<CDIBDraw*>(surface.get()), expected.get()}) {
        draw->setOpacity(0.5);
        draw->setColor(0x00FFFFFF);
        draw->translate(CPoint{4, 4});
        draw->pushClip(CRect{0, 0, 10, 10});
    }
    P<CFailingFont> font = make<CFailingFont>(surface->getFont());
    // The font is selected while it still works, so that the error comes from drawText, after the
    // translation and clip are in place.
    surface->setFont(font.get());
    font->failing = true;
    EXPECT_THROW(surface->drawText(CPoint{0, 0}, String("W")), CError);
    font->failing = false;

    surface->fillEllipse(CRect{0, 0, 8, 8});
    expected->fillEllipse(CRect{0, 0, 8, 8});
    EXPECT_EQ(allPixels(surface->getRGBAImage()), allPixels(expected->getRGBAImage()));
    // The surface's own clip is 10 by 10 at (4, 4), but the scratch must be back to its full size
    // after use. A clip or offset left behind by the failed text would shift or cut the next
    // shape.
    EXPECT_TRUE(surface->getScratch()->getClip() == (CRect{0, 0, 16, 16}));
    EXPECT_TRUE(surface->getScratch()->getRGBAImage()->isOpaque());
}

TEST(CDIBDrawTest, BlendedWidePensAreNotCutAtTheRectangle) {
    P<CDIBDraw> opaque = CDIBDraw::create(CSize{16, 16});
    opaque->setColor(0x00FFFFFF);
    opaque->drawEllipse(CRect{4, 4, 8, 8}, 4);
    // The pen straddles the edge, so a width of 4 reaches about 2 pixels outside a rectangle that
    // starts at column 4. This assertion makes sure that GDI really inks column 3 before the
    // blended version is measured against it.
    ASSERT_EQ(pixelAt(opaque->getRGBAImage(), 3, 8), 0xFFFFFFFFu);

    P<CDIBDraw> blended = CDIBDraw::create(CSize{16, 16});
    blended->setColor(0x00FFFFFF);
    blended->setOpacity(0.5);
    blended->drawEllipse(CRect{4, 4, 8, 8}, 4);
    EXPECT_EQ(pixelAt(blended->getRGBAImage(), 3, 8), 0xFF7F7F7Fu);
    // The outline reaches only about 2 pixels inwards, so the centre must stay black.
    EXPECT_EQ(pixelAt(blended->getRGBAImage(), 8, 8), 0xFF000000u);
}

TEST(CDIBDrawTest, ScratchShadesOfBlackTextBecomeAlpha) {
    P<CTestDIBDraw> surface = make<CTestDIBDraw>(CSize{5, 1});
    surface->setColor(0x000000);
    // Follows the order a blended shape needs: prepare fills the area with the key colour, the
    // shape is drawn, compose turns shades into alpha, and restore readies the scratch for the
    // next use.
    CRect area = surface->prepareScratch(CRect{0, 0, 5, 1});
    ASSERT_EQ(area.width, 5);
    uint8_t* scratch = surface->getScratch()->getRGBAImage()->getBuffer();
    // The key of black is white.
    EXPECT_EQ(scratch[0], 255);
    const uint8_t blues[] = {255, 0, 128, 64, 254};
    for (int x = 0; x < 5; ++x)
        scratch[x * 4] = scratch[x * 4 + 1] = scratch[x * 4 + 2] = blues[x];
    surface->composeScratch(area, true);
    surface->restoreScratch();
    // For black ink on the white key, alpha is 255 minus the shade: 128 gives 127, 64 gives 191
    // and 254 gives 1. An untouched key pixel gives 0.
    const uint8_t alphas[] = {0, 255, 127, 191, 1};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(int(scratch[x * 4 + 3]), int(alphas[x])) << int(blues[x]);
        // Colour is checked only where there is ink. Even the faint pixel with shade 254 must end
        // up as pure black, with the shade moved into alpha.
        if (x > 0)
            EXPECT_EQ(scratch[x * 4], 0);
    }
    // Ellipses take any shade but the key as ink.
    area = surface->prepareScratch(CRect{0, 0, 5, 1});
    // Changing the blue byte alone is enough to differ from the key, so this pixel counts as fully
    // inked: alpha becomes 255 and the shade stays 254.
    scratch[4] = 254;
    surface->composeScratch(area, false);
    surface->restoreScratch();
    EXPECT_EQ(int(scratch[3]), 0);
    EXPECT_EQ(int(scratch[7]), 255);
    EXPECT_EQ(int(scratch[4]), 254);
}

TEST(CDIBDrawTest, BlendedTextInksOnlyWhereTheGlyphsAre) {
    P<CDIBDraw> surface = CDIBDraw::create(CSize{40, 20});
    P<IRGBAImage> image = surface->getRGBAImage();
    image->fill(0xFFFFFF, 1.0);
    surface->setColor(0x000000);
    surface->setOpacity(0.5);
    surface->drawText(CPoint{2, 2}, String("WW"));
    const CSize extent = surface->getTextExtent(String("WW"));
    int grey = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            uint32_t pixel = pixelAt(image, x, y);
            EXPECT_EQ(pixel >> 24, 0xFFu);
            // The text starts at (2, 2), and its measured extent bounds where ink may appear.
            bool inside = x >= 2 && y >= 2 && x < 2 + extent.width && y < 2 + extent.height;
            if (!inside)
                EXPECT_EQ(pixel, 0xFFFFFFFFu) << x << "," << y;
            // Fully inked black over white at half opacity lies near 127. The narrow range allows
            // for rounding and leaves out the lighter edge pixels.
            grey += (pixel & 0xFF) >= 126 && (pixel & 0xFF) <= 129;
        }
    }
    EXPECT_GT(grey, 0);
}

TEST(CDIBDrawTest, ImagesAreMixedOnlyWhereVisible) {
    P<CDIBDraw> surface = CDIBDraw::create(CSize{8, 8});
    P<IRGBAImage> target = surface->getRGBAImage();
    P<CRGBAImage> image = imageOf(4, 4, patternAt);
    surface->drawImage(CPoint{-1, -1}, image.get(), nullptr);
    // Drawn at (-1, -1), the image loses its first row and column, so its pixel (1, 1) lands at
    // the origin and (3, 3) at (2, 2).
    EXPECT_EQ(pixelAt(target, 0, 0), patternAt(1, 1));
    EXPECT_EQ(pixelAt(target, 2, 2), patternAt(3, 3));
    EXPECT_EQ(pixelAt(target, 3, 3), 0xFF000000u);

    surface->translate(CPoint{4, 4});
    surface->pushClip(CRect{0, 0, 2, 2});
    const CRect part{1, 1, 3, 3};
    surface->drawImage(CPoint{-1, 0}, image.get(), &part);
    // The part begins at source (1, 1) and is drawn one column left of the clip, at image column
    // 3. Column 4 therefore shows source column 2, with the row still at 1.
    EXPECT_EQ(pixelAt(target, 4, 4), patternAt(2, 1));
    EXPECT_EQ(pixelAt(target, 5, 5), patternAt(3, 2));
    EXPECT_EQ(pixelAt(target, 6, 5), 0xFF000000u);
    // The part reaches down to row 6, but the clip ends after row 5.
    EXPECT_EQ(pixelAt(target, 4, 6), 0xFF000000u);

    // Scaled, the same clip holds.
    P<CRGBAImage> plain = imageOf(2, 2, [](int, int) { return 0xFF336699u; });
    surface->drawImageScaled(CRect{-2, -2, 6, 6}, plain.get(), nullptr);
    EXPECT_EQ(pixelAt(target, 4, 4), 0xFF336699u);
    EXPECT_EQ(pixelAt(target, 5, 5), 0xFF336699u);
    EXPECT_EQ(pixelAt(target, 6, 6), 0xFF000000u);
    EXPECT_EQ(pixelAt(target, 3, 3), 0xFF000000u);
}

TEST(CDIBDrawTest, AClipRestoredFromALargerSurfaceStaysWithinTheImage) {
    P<CDIBDraw> large = CDIBDraw::create(CSize{200, 200});
    P<IDrawState> state = large->saveState();
    // The remainder keeps both arguments of patternAt at 7 or below, where its channels do not
    // overflow.
    P<CRGBAImage> wide = imageOf(200, 40, [](int x, int y) { return patternAt(x % 8, y % 8); });
    const std::function<void(IDraw&)> draws[] = {
        [&](IDraw& d) { d.drawImage(CPoint{0, 0}, wide.get(), nullptr); },
        [&](IDraw& d) { d.drawImageScaled(CRect{0, 0, 400, 80}, wide.get(), nullptr); },
    };
    int index = 0;
    for (const auto& draw : draws) {
        ++index;
        P<CDIBDraw> small = CDIBDraw::create(CSize{4, 4});
        // The small surface now carries a clip made for 200 by 200, so the clip alone no longer
        // keeps drawing inside its 64 bytes of pixels.
        small->restoreState(state.get());
        P<IRGBAImage> image = small->getRGBAImage();
        const std::vector<uint8_t> beyond = bytesBeyond(image);
        ASSERT_FALSE(beyond.empty());
        draw(*small);
        EXPECT_EQ(bytesBeyond(image), beyond) << index;
        // Guards against passing by drawing nothing at all.
        EXPECT_NE(allPixels(image), std::vector<uint32_t>(16, 0xFF000000u)) << index;
    }
    P<CDIBDraw> small = CDIBDraw::create(CSize{4, 4});
    small->restoreState(state.get());
    // A negative origin must still pick the right source pixels after cutting to the image: target
    // (0, 0) shows source (1, 2).
    small->drawImage(CPoint{-1, -2}, wide.get(), nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(small->getRGBAImage(), x, y), patternAt(x + 1, y + 2)) << x << "," << y;
}

TEST(CDIBDrawTest, ImagesScaledToTheirOwnSizeAreDrawnAsTheyAre) {
    // Every third diagonal is partly transparent and the rest is opaque, so both paths must agree
    // on image alpha combined with the surface opacity of 0.7.
    P<CRGBAImage> image = imageOf(6, 6, [](int x, int y) { return (x + y) % 3 ? patternAt(x, y) : 0x40102030u; });
    const CRect part{1, 1, 4, 4};
    P<CDIBDraw> drawn = CDIBDraw::create(CSize{10, 10});
    P<CDIBDraw> scaled = CDIBDraw::create(CSize{10, 10});
    drawn->setOpacity(0.7);
    scaled->setOpacity(0.7);
    drawn->drawImage(CPoint{3, 2}, image.get(), &part);
    scaled->drawImageScaled(CRect{3, 2, 4, 4}, image.get(), &part);
    EXPECT_EQ(allPixels(drawn->getRGBAImage()), allPixels(scaled->getRGBAImage()));
    // Two untouched surfaces would also be equal, so one of them must have changed.
    EXPECT_NE(allPixels(drawn->getRGBAImage()), std::vector<uint32_t>(100, 0xFF000000u));
}

TEST(CDIBDrawTest, GdiObjectsThatCannotBeMadeRaise) {
    // Sizes that are zero or negative fail at the section. A negative height is refused as well,
    // although a Windows bitmap header uses that sign for row order. The last case has a valid
    // size, so the failure comes from the memory DC.
    struct Case {
        CSize size;
        bool noDC;
        const wchar_t* message;
    } cases[] = {
        {{0, 0}, false, L"Error creating a GDI object of type 'DIBSection'."},
        {{-1, 4}, false, L"Error creating a GDI object of type 'DIBSection'."},
        {{4, 0}, false, L"Error creating a GDI object of type 'DIBSection'."},
        {{4, -1}, false, L"Error creating a GDI object of type 'DIBSection'."},
        {{4, 4}, true, L"Error creating a GDI object of type 'Memory Device Context'."},
    };
    for (const Case& c : cases) {
        test::GdiFunctionsOverride gdi;
        if (c.noDC)
            gdi.functions().createCompatibleDC = &noDC;
        try {
            CDIBDraw::create(c.size);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const CError& error) {
            EXPECT_EQ(wideText(error.getMessage()), c.message);
            EXPECT_EQ(wideText(error.getType()), L"Error");
        }
    }
}

TEST(CDIBDrawTest, ASurfaceThatFailsToAttachLeavesNoGdiObjects) {
    test::GdiFunctionsOverride gdi;
    gdi.functions().createCompatibleDC = &recordedDC;
    gdi.functions().lookUpAlphaBlend = &failingLookUp;
    // Cleared first, so that the later check for a handle proves that the replaced look-up ran in
    // this test.
    g_section = nullptr;
    EXPECT_THROW(CDIBDraw::create(CSize{4, 4}), CError);
    ASSERT_NE(g_section, nullptr);
    // GetObjectType returns 0 for a handle that no longer exists, which shows that both objects
    // were freed on the way out of the error.
    EXPECT_EQ(GetObjectType(g_memoryDC), DWORD(0));
    EXPECT_EQ(GetObjectType(g_section), DWORD(0));
}

TEST(CDIBDrawTest, TheImageKeepsItsPixelsAfterTheSurfaceIsGone) {
    P<CDIBDraw> surface = CDIBDraw::create(CSize{4, 4});
    surface->setColor(0x00FFFFFF);
    surface->fillRect(CRect{0, 0, 2, 2});
    P<IRGBAImage> image = surface->getRGBAImage();
    P<IWin32Bitmap> owner = P<IWin32Bitmap>(dynamic_cast<IWin32Bitmap*>(image->getBufferOwner().get()));
    ASSERT_TRUE(owner);
    HBITMAP section = owner->getHBITMAP();
    // The test's own reference has to go too, or it would keep the section alive and the check at
    // the end would fail.
    owner = nullptr;
    surface = nullptr;
    // The image holds the buffer owner, and through it the section, so the pixels outlive the
    // surface. Dropping the image then releases the handle.
    EXPECT_EQ(GetObjectType(section), DWORD(OBJ_BITMAP));
    EXPECT_EQ(pixelAt(image, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(image, 2, 2), 0xFF000000u);
    image = nullptr;
    EXPECT_EQ(GetObjectType(section), DWORD(0));
}

TEST(CWin32BitmapTest, IsNoImage) {
    // The bitmap object takes over the new handle and deletes it when its last reference goes,
    // which the end of this test checks.
    P<CWin32Bitmap> bitmap = make<CWin32Bitmap>(CreateBitmap(2, 2, 1, 32, nullptr));
    IImage& image = *bitmap;
    // This class serves only as a handle owner, so each image operation listed here must raise
    // instead of returning an empty value. The error is a plain CException with an empty type,
    // unlike the CError raised when a GDI object cannot be made.
    const std::function<void()> operations[] = {
        [&] { image.getSize(); },
        [&] { image.isOpaque(); },
        [&] { image.getPixelFormat(); },
        [&] { image.tryCreateScan(nullptr, nullptr, false, nullptr); },
        [&] { image.createScan(nullptr, nullptr, false, nullptr); },
        [&] { image.setBufferOwner(nullptr); },
        [&] { image.getBufferOwner(); },
        [&] { image.setUserObject(nullptr); },
        [&] { image.getUserObject(); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const CException& error) {
            EXPECT_EQ(wideText(error.getMessage()), L"Not implemented");
            EXPECT_EQ(wideText(error.getType()), L"");
        }
    }
    HBITMAP handle = bitmap->getHBITMAP();
    EXPECT_EQ(GetObjectType(handle), DWORD(OBJ_BITMAP));
    bitmap = nullptr;
    EXPECT_EQ(GetObjectType(handle), DWORD(0));
}

} // namespace
