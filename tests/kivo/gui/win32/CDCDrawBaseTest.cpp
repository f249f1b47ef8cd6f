/*
 * Checks the shared drawing code for Windows device contexts by drawing onto a bitmap in memory
 * and reading its pixels back. A subclass records the blend operations, which separates the two
 * paths a primitive can take: straight to GDI at full opacity, or to a blend operation at partial
 * opacity. Images don't use those operations; they are followed by their pixels, with single GDI
 * functions replaced to count calls or to make them fail. The remaining tests follow the state
 * held between calls, namely opacity, colour, font, origin and clip stack, through saving,
 * restoring, attaching again and release.
 */
#include "kivo/gui/win32/CDCDrawBase.h"

#include "kivo/CCastError.h"
#include "kivo/CError.h"
#include "kivo/TestText.h"
#include "kivo/gui/CRGBAImage.h"
#include "kivo/gui/CRGBAPixelFormat.h"
#include "kivo/gui/win32/CFont.h"
#include "kivo/gui/win32/DibTarget.h"
#include "kivo/gui/win32/GdiFunctionsOverride.h"
#include "kivo/win32/CIcon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::gui;
using namespace kivo::gui::win32;
using kivo::test::DibTarget;
using kivo::test::wideText;

namespace {

const uint32_t kWhite = 0xFFFFFFFF;

std::string text(const CPoint& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Writes a rectangle as "x,y WxH", the form used in the recorded calls and in the clip tests.
std::string text(const CRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Records what it is asked to blend; draws nothing itself.
class CRecordingDraw : public CDCDrawBase {
public:
    // One entry for each blend operation, in the order they came. An empty list means that no
    // primitive took the blending path.
    std::vector<std::string> calls;

    int32_t alpha() const { return m_alpha; }
    double effectiveOpacity() const { return m_effectiveOpacity; }
    std::vector<CRect> clipStack() {
        // The stack is reached through a saved state. That state must stay alive while the
        // reference into it is used, so the entries are copied out before it goes. The last entry
        // is the clip in force.
        P<IDrawState> state = saveState();
        const TSimpleArray<CRect>& stack = dynamic_cast<IDCDrawBaseState*>(state.get())->getClipStack();
        return std::vector<CRect>(stack.getData(), stack.getData() + stack.getCount());
    }

protected:
    void blendPixel(const CPoint& p) override { calls.push_back("pixel " + text(p)); }
    void blendLine(const CPoint& a, const CPoint& b) override { calls.push_back("line " + text(a) + " " + text(b)); }
    void blendRect(const CRect& r) override { calls.push_back("rect " + text(r)); }
    void blendFillRect(const CRect& r) override { calls.push_back("fillRect " + text(r)); }
    void blendEllipse(const CRect& r, int32_t w) override {
        calls.push_back("ellipse " + text(r) + " " + std::to_string(w));
    }
    void blendFillEllipse(const CRect& r) override { calls.push_back("fillEllipse " + text(r)); }
    void blendText(const CPoint& p, const String& s) override {
        std::wstring wide = wideText(s);
        // Narrowing character by character keeps only ASCII intact, which is enough for the texts
        // drawn here.
        calls.push_back("text " + text(p) + " " + std::string(wide.begin(), wide.end()));
    }
};

P<CRecordingDraw> drawOn(DibTarget& target) {
    P<CRecordingDraw> draw = make<CRecordingDraw>();
    // The final false leaves the device context with the target, so the target has to outlive the
    // draw object.
    draw->attach(target.dc(), nullptr, false);
    return draw;
}

P<CRGBAPixelFormat> rgbaFormat() {
    return CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 8, 24);
}

// An image whose pixel (x, y) is pixel(x, y) as 0xAARRGGBB.
P<CRGBAImage> imageOf(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    // The format matches words of the form 0xAARRGGBB, so pixels can be written as whole integers.
    P<CRGBAImage> image = make<CRGBAImage>(nullptr, CSize{width, height}, rgbaFormat().get(), 0, true);
    uint32_t* bits = reinterpret_cast<uint32_t*>(image->getBuffer());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = pixel(x, y);
    // The pixels were written behind the image's back, so its opaque flag must be brought up to
    // date before drawing code asks for it.
    image->updateOpaque();
    return image;
}

uint32_t patternAt(int x, int y) {
    // Gives each position its own colour, so a shifted or mirrored copy shows. That holds up to
    // coordinate 12, where 12 * 20 = 240 still fits a byte; at 13 the value 260 would spill into
    // the next channel.
    return 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | 0x40;
}

int changedPixels(DibTarget& target, const std::vector<uint32_t>& before) {
    std::vector<uint32_t> after = target.pixels();
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        changed += (after[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF);
    return changed;
}

P<IIcon> systemIcon() {
    // LoadIconW returns a shared system icon, which must not be destroyed by its users.
    return make<kivo::win32::CIcon>(LoadIconW(nullptr, IDI_APPLICATION), false);
}

// Every primitive, image and icon once.
void drawEverything(IDraw& draw) {
    draw.setPixel(CPoint{1, 1});
    draw.drawLine(CPoint{0, 0}, CPoint{20, 5});
    draw.drawRect(CRect{2, 2, 10, 10});
    draw.fillRect(CRect{3, 3, 10, 10});
    draw.drawEllipse(CRect{4, 4, 20, 10}, 2);
    draw.fillEllipse(CRect{5, 5, 20, 10});
    draw.drawText(CPoint{6, 6}, String("Text"));
    draw.drawTextInRect(CRect{0, 0, 50, 50}, String("Text"), 0.5, 0.5, true);
    P<CRGBAImage> image = imageOf(8, 8, patternAt);
    draw.drawImage(CPoint{10, 10}, image.get(), nullptr);
    draw.drawImageScaled(CRect{10, 10, 16, 16}, image.get(), nullptr);
    draw.drawIcon(CPoint{30, 30}, systemIcon().get());
}

// The replacement below is a plain function pointer and can't carry state, so the count is global;
// a test sets it to 0 before the drawing it wants to measure.
int g_rowCopies = 0;

int WINAPI countingSetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                                     UINT startScan, UINT scanLines, const VOID* bits, const BITMAPINFO* info,
                                     UINT usage) {
    ++g_rowCopies;
    // Passes the call on to GDI, so a test can count the copies and still check the pixels.
    return SetDIBitsToDevice(dc, x, y, width, height, sourceX, sourceY, startScan, scanLines, bits, info, usage);
}

// Acts as a lookup that finds no AlphaBlend function, which forces the other way of blending.
AlphaBlendFunction noAlphaBlend() {
    return nullptr;
}

HDC WINAPI noDC(HDC) {
    return nullptr;
}

TEST(CDCDrawBaseTest, OpacitiesAreClampedAndMultiplied) {
    DibTarget target(10, 10, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    struct Case {
        double set, stored;
        // The alpha is the effective opacity times 255, truncated: 0.999 * 255 = 254.7 gives 254,
        // so only a full 1.0 reaches 255.
        int32_t alpha;
    } cases[] = {{1.5, 1.0, 255}, {-0.5, 0.0, 0}, {0.5, 0.5, 127}, {0.999, 0.999, 254}, {1.0, 1.0, 255}};
    for (const Case& c : cases) {
        draw->setOpacity(c.set);
        EXPECT_EQ(draw->getOpacity(), c.stored) << c.set;
        EXPECT_EQ(draw->alpha(), c.alpha) << c.set;
    }

    draw->multiplyOpacity(0.5);
    draw->multiplyOpacity(0.5);
    // Factors from multiplyOpacity add up apart from the opacity set here, and setting it doesn't
    // undo them: 1.0 * 0.5 * 0.5 = 0.25, and 0.25 * 255 = 63.75 gives 63.
    draw->setOpacity(1.0);
    EXPECT_EQ(draw->getOpacity(), 1.0);
    EXPECT_EQ(draw->effectiveOpacity(), 0.25);
    EXPECT_EQ(draw->alpha(), 63);

    // The product is now 25, far above 1, yet the alpha must stop at 255.
    draw->multiplyOpacity(100.0);
    EXPECT_EQ(draw->alpha(), 255);
}

TEST(CDCDrawBaseTest, NothingReachesTheDeviceAtAlphaZero) {
    // What counts is the truncated alpha, not the opacity: 0.003 * 255 = 0.77 becomes 0 and hides
    // as well as 0.0 does. Neither GDI nor a blend operation may then be reached.
    const std::function<void(IDraw&)> hide[] = {
        [](IDraw& draw) { draw.setOpacity(0.0); },
        [](IDraw& draw) { draw.multiplyOpacity(0.0); },
        [](IDraw& draw) { draw.setOpacity(0.003); },
    };
    for (const auto& hideIt : hide) {
        DibTarget target(64, 64, kWhite);
        P<CRecordingDraw> draw = drawOn(target);
        hideIt(*draw);
        std::vector<uint32_t> before = target.pixels();
        drawEverything(*draw);
        EXPECT_EQ(changedPixels(target, before), 0);
        EXPECT_TRUE(draw->calls.empty());
    }
}

TEST(CDCDrawBaseTest, FullOpacityDrawsStraightWithGDI) {
    struct Case {
        const char* name;
        std::function<void(IDraw&)> draw;
        // Lines include both end points, in either direction, so 0 to 3 makes 4 pixels, although
        // GDI's LineTo leaves out the last one. The 4x4 outline has 4 * 4 - 2 * 2 = 12 pixels.
        int pixels;
    } cases[] = {
        {"pixel", [](IDraw& d) { d.setPixel(CPoint{3, 3}); }, 1},
        {"point line", [](IDraw& d) { d.drawLine(CPoint{5, 5}, CPoint{5, 5}); }, 1},
        {"line", [](IDraw& d) { d.drawLine(CPoint{0, 0}, CPoint{3, 0}); }, 4},
        {"backward line", [](IDraw& d) { d.drawLine(CPoint{3, 7}, CPoint{0, 7}); }, 4},
        {"rect", [](IDraw& d) { d.drawRect(CRect{2, 2, 4, 4}); }, 12},
        {"filled rect", [](IDraw& d) { d.fillRect(CRect{2, 2, 3, 4}); }, 12},
    };
    for (const Case& c : cases) {
        DibTarget target(16, 16, kWhite);
        P<CRecordingDraw> draw = drawOn(target);
        draw->setColor(0x0000FF);
        std::vector<uint32_t> before = target.pixels();
        c.draw(*draw);
        EXPECT_EQ(changedPixels(target, before), c.pixels) << c.name;
        EXPECT_TRUE(draw->calls.empty()) << c.name;
    }

    DibTarget target(16, 16, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    draw->setColor(0x0000FF);
    draw->fillRect(CRect{2, 2, 3, 4});
    // The colour is given as a COLORREF, with red in the low byte, and read back with red in the
    // high one. The rectangle ends before x = 5.
    EXPECT_EQ(target.colourAt(2, 2), 0xFF0000u);
    EXPECT_EQ(target.colourAt(4, 5), 0xFF0000u);
    EXPECT_EQ(target.colourAt(5, 5), 0xFFFFFFu);
}

TEST(CDCDrawBaseTest, PartialOpacityHandsPrimitivesToTheBlendOperations) {
    DibTarget target(64, 64, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    // Any alpha between 0 and 255 selects the blend operations. The recording class draws nothing,
    // so a changed pixel would mean that the base class had drawn as well.
    draw->setOpacity(0.5);
    std::vector<uint32_t> before = target.pixels();
    draw->setPixel(CPoint{1, 2});
    draw->drawLine(CPoint{3, 4}, CPoint{0, 9});
    draw->drawRect(CRect{1, 2, 3, 4});
    draw->fillRect(CRect{5, 6, 7, 8});
    draw->drawEllipse(CRect{1, 1, 9, 9}, 3);
    draw->fillEllipse(CRect{2, 2, 8, 8});
    draw->drawText(CPoint{7, 8}, String("ab"));
    // The line keeps its end points in the order given, though it runs from right to left.
    EXPECT_EQ(draw->calls, (std::vector<std::string>{"pixel 1,2", "line 3,4 0,9", "rect 1,2 3x4",
                                                      "fillRect 5,6 7x8", "ellipse 1,1 9x9 3",
                                                      "fillEllipse 2,2 8x8", "text 7,8 ab"}));
    EXPECT_EQ(changedPixels(target, before), 0);
}

TEST(CDCDrawBaseTest, ClipsAreDeviceRectanglesOnAStack) {
    DibTarget target(100, 100, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    EXPECT_EQ(text(draw->getClip()), "0,0 100x100");

    draw->translate(CPoint{10, 20});
    // The clip is turned into device coordinates when it is pushed, and getClip turns it back with
    // the current origin. That is why the stack holds 10,20 while the caller sees 0,0.
    draw->pushClip(CRect{0, 0, 5, 5});
    EXPECT_EQ(text(draw->clipStack().back()), "10,20 5x5");
    EXPECT_EQ(text(draw->getClip()), "0,0 5x5");

    std::vector<uint32_t> before = target.pixels();
    draw->setColor(0x000000);
    // Far larger than the target, so the 25 changed pixels can only come from the 5x5 clip.
    draw->fillRect(CRect{-50, -50, 200, 200});
    EXPECT_EQ(changedPixels(target, before), 25);
    EXPECT_EQ(target.colourAt(10, 20), 0u);
    EXPECT_EQ(target.colourAt(14, 24), 0u);
    EXPECT_EQ(target.colourAt(15, 24), 0xFFFFFFu);

    draw->popClip();
    // The clip is the whole surface again, but the origin is still moved, so in the caller's
    // coordinates it begins at -10,-20.
    EXPECT_EQ(text(draw->getClip()), "-10,-20 100x100");
    // The bottom entry is the surface itself and can't be popped; a surplus popClip leaves the
    // stack with one entry.
    draw->popClip();
    EXPECT_EQ(draw->clipStack().size(), 1u);
    draw->fillRect(CRect{-10, -20, 100, 100});
    EXPECT_EQ(target.colourAt(99, 99), 0u);
    EXPECT_EQ(target.colourAt(0, 0), 0u);
}

TEST(CDCDrawBaseTest, SetClipPushesOnlyOverTheBottomEntry) {
    DibTarget target(100, 100, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    // Only the bottom entry is on the stack, and it must survive, so this setClip pushes a second
    // one instead of replacing it.
    draw->setClip(CRect{0, 0, 50, 50});
    EXPECT_EQ(draw->clipStack().size(), 2u);
    draw->pushClip(CRect{10, 10, 10, 10});
    // Replaces the 10x10 clip on top, but is still cut by the entry below: 40 to 70 against 0 to
    // 50 leaves 40 to 50. The replaced clip no longer plays a part, or nothing would remain.
    draw->setClip(CRect{40, 40, 30, 30});
    EXPECT_EQ(draw->clipStack().size(), 3u);
    EXPECT_EQ(text(draw->getClip()), "40,40 10x10");

    std::vector<uint32_t> before = target.pixels();
    draw->setColor(0x000000);
    draw->fillRect(CRect{0, 0, 100, 100});
    EXPECT_EQ(changedPixels(target, before), 100);
    EXPECT_EQ(target.colourAt(40, 40), 0u);
    EXPECT_EQ(target.colourAt(39, 40), 0xFFFFFFu);
}

TEST(CDCDrawBaseTest, ColourIsTheDeviceContextsTextColour) {
    DibTarget target(10, 10, kWhite);
    // Set before attaching, since the draw object takes its first colour from the device context
    // and writes later ones back to it.
    SetTextColor(target.dc(), 0x123456);
    P<CRecordingDraw> draw = drawOn(target);
    EXPECT_EQ(draw->getColor(), 0x123456u);
    draw->setColor(0x00ABCDEF);
    EXPECT_EQ(GetTextColor(target.dc()), COLORREF(0x00ABCDEF));
}

TEST(CDCDrawBaseTest, TextInRectIsAlignedAndClippedOnlyWhileDrawn) {
    DibTarget target(100, 100, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    // Partial opacity sends the text to the recording operation, which reveals the position it was
    // given.
    draw->setOpacity(0.5);
    CSize extent = draw->getTextExtent(String("Wg"));
    ASSERT_GT(extent.width, 0);
    EXPECT_EQ(draw->getTextWidth(String("Wg")), extent.width);

    // The two fractions share out the space left beside the text: 0.5 centres it, 1.0 moves it to
    // the right edge, 0.0 keeps it at the top. The clip asked for by the last argument must be
    // gone afterwards, leaving one entry on the stack.
    draw->drawTextInRect(CRect{10, 20, 60, 40}, String("Wg"), 0.5, 0.5, true);
    draw->drawTextInRect(CRect{10, 20, 60, 40}, String("Wg"), 1.0, 0.0, false);
    EXPECT_EQ(draw->calls,
              (std::vector<std::string>{"text " + text(CPoint{10 + (60 - extent.width) / 2, 20 + (40 - extent.height) / 2}) + " Wg",
                                        "text " + text(CPoint{10 + 60 - extent.width, 20}) + " Wg"}));
    EXPECT_EQ(draw->clipStack().size(), 1u);
}

TEST(CDCDrawBaseTest, OpaqueImagesGoToTheDeviceOneRowAtATimeAndOnlyWhereVisible) {
    test::GdiFunctionsOverride gdi;
    gdi.functions().setDIBitsToDevice = &countingSetDIBitsToDevice;
    DibTarget target(100, 100, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    P<CRGBAImage> image = imageOf(10, 10, patternAt);
    ASSERT_TRUE(image->isOpaque());

    g_rowCopies = 0;
    // Of the 10x10 image, columns 0 to 4 and rows 3 to 9 fall on the surface, so seven rows are
    // copied, and device row y shows image row y + 3.
    draw->drawImage(CPoint{95, -3}, image.get(), nullptr);
    EXPECT_EQ(g_rowCopies, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(target.colourAt(95 + x, y), patternAt(x, y + 3) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(target.colourAt(94, 0), 0xFFFFFFu);
    EXPECT_EQ(target.colourAt(95, 7), 0xFFFFFFu);

    // A part of the image, partly outside a clip, through a translation.
    g_rowCopies = 0;
    draw->translate(CPoint{20, 20});
    draw->pushClip(CRect{0, 0, 3, 3});
    const CRect part{4, 5, 5, 5};
    // The part lands at device 19,21 and the clip covers 20 to 22 both ways, so rows 21 and 22 are
    // copied. Device pixel 20,21 is one column into the part: image pixel 4 + 1, 5.
    draw->drawImage(CPoint{-1, 1}, image.get(), &part);
    EXPECT_EQ(g_rowCopies, 2);
    EXPECT_EQ(target.colourAt(20, 21), patternAt(5, 5) & 0xFFFFFF);
    EXPECT_EQ(target.colourAt(22, 22), patternAt(7, 6) & 0xFFFFFF);
    EXPECT_EQ(target.colourAt(20, 20), 0xFFFFFFu);
    EXPECT_EQ(target.colourAt(23, 22), 0xFFFFFFu);
}

TEST(CDCDrawBaseTest, OtherImagesAreBlendedWithAndWithoutAlphaBlend) {
    const bool withAlphaBlend[] = {true, false};
    // Runs the same drawing with the system's AlphaBlend and without it; both ways must agree to
    // within one step of a channel.
    for (bool real : withAlphaBlend) {
        test::GdiFunctionsOverride gdi;
        if (real)
            ASSERT_NE(gdi.functions().lookUpAlphaBlend(), nullptr);
        else
            gdi.functions().lookUpAlphaBlend = &noAlphaBlend;
        DibTarget target(20, 20, kWhite);
        P<CRecordingDraw> draw = drawOn(target);

        // Full and no alpha at full opacity: the one replaces, the other leaves.
        P<CRGBAImage> holes = imageOf(2, 1, [](int x, int) { return x == 0 ? 0xFF102030u : 0x00AABBCCu; });
        draw->drawImage(CPoint{0, 0}, holes.get(), nullptr);
        EXPECT_EQ(target.colourAt(0, 0), 0x102030u) << real;
        EXPECT_EQ(target.colourAt(1, 0), 0xFFFFFFu) << real;

        // Opaque black at half opacity over white: grey.
        P<CRGBAImage> black = imageOf(3, 3, [](int, int) { return 0xFF000000u; });
        // An opaque image also needs blending once the opacity falls below 1. Alpha 127 leaves 128
        // / 255 of the white; the tolerance of 1 allows for different rounding.
        draw->setOpacity(0.5);
        draw->drawImage(CPoint{5, 5}, black.get(), nullptr);
        for (int channel = 0; channel < 24; channel += 8) {
            int value = int((target.colourAt(6, 6) >> channel) & 0xFF);
            EXPECT_LE(std::abs(value - 128), 1) << real << " " << value;
        }
        EXPECT_EQ(target.colourAt(8, 8), 0xFFFFFFu) << real;
        EXPECT_TRUE(draw->calls.empty());
    }
}

TEST(CDCDrawBaseTest, ImagesScaledToTheirOwnSizeAreDrawnAsTheyAre) {
    P<CRGBAImage> image = imageOf(6, 6, patternAt);
    // The target rectangle has the size of this part, so no scaling is needed and the two surfaces
    // must match pixel for pixel.
    const CRect part{1, 1, 4, 4};
    DibTarget drawn(20, 20, kWhite);
    DibTarget scaled(20, 20, kWhite);
    drawOn(drawn)->drawImage(CPoint{3, 2}, image.get(), &part);
    drawOn(scaled)->drawImageScaled(CRect{3, 2, 4, 4}, image.get(), &part);
    EXPECT_EQ(drawn.pixels(), scaled.pixels());

    DibTarget target(20, 20, kWhite);
    // With a single colour, interpolation gives that colour everywhere, so the test checks the
    // area covered and doesn't depend on how pixels are mixed.
    P<CRGBAImage> plain = imageOf(3, 3, [](int, int) { return 0xFF336699u; });
    drawOn(target)->drawImageScaled(CRect{2, 2, 6, 6}, plain.get(), nullptr);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            ASSERT_EQ(target.colourAt(x, y), 0x336699u) << x << "," << y;
    EXPECT_EQ(target.colourAt(8, 8), 0xFFFFFFu);
}

TEST(CDCDrawBaseTest, RestoreStateBringsBackWhatWasSaved) {
    DibTarget target(100, 100, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    P<IFont> saved = draw->getFont();
    draw->setColor(0x00112233);
    draw->multiplyOpacity(0.5);
    draw->translate(CPoint{5, 6});
    draw->pushClip(CRect{0, 0, 10, 10});
    // From here on each saved property is changed once more, so that a restore that forgets one of
    // them is caught.
    P<IDrawState> state = draw->saveState();

    draw->setColor(0x00FFFFFF);
    draw->multiplyOpacity(0.1);
    draw->setOpacity(0.2);
    draw->setFont(dynamic_cast<IFont*>(saved.get())->createDerivedFont(30, IFont::Bold).get());
    draw->translate(CPoint{40, 40});
    draw->pushClip(CRect{0, 0, 2, 2});
    draw->restoreState(state.get());

    EXPECT_EQ(draw->getColor(), 0x00112233u);
    EXPECT_EQ(draw->getOpacity(), 1.0);
    // The factor 0.5 is back beside the opacity 1.0, and the later 0.1 is gone: 127 instead of a
    // value near 5.
    EXPECT_EQ(draw->alpha(), 127);
    EXPECT_EQ(draw->getFont().get(), saved.get());
    EXPECT_EQ(text(draw->getClip()), "0,0 10x10");
    EXPECT_EQ(draw->clipStack().size(), 2u);

    // The device clip and the origin are back too.
    draw->setOpacity(1.0);
    // Cancels the restored factor, 0.5 * 2.0 = 1.0, so the fill goes straight to GDI. At partial
    // opacity it would only be recorded, and no pixel would show the clip.
    draw->multiplyOpacity(2.0);
    std::vector<uint32_t> before = target.pixels();
    draw->fillRect(CRect{-100, -100, 300, 300});
    EXPECT_EQ(changedPixels(target, before), 100);
    // The COLORREF 0x00BBGGRR read back as 0xRRGGBB.
    EXPECT_EQ(target.colourAt(5, 6), 0x332211u);
}

// A complete IFont that is not the Windows implementation. The draw object needs a font it can
// select into the device context, which this one can't offer.
class CForeignFont : public CObject, public virtual IFont {
public:
    String getName() override { return String("foreign"); }
    int32_t getStyle() override { return 0; }
    int32_t getAntialiasing() override { return -1; }
    int32_t getSize() override { return 10; }
    int32_t getAscent() override { return 8; }
    int32_t getDescent() override { return 2; }
    int32_t getExternalLeading() override { return 0; }
    P<IFont> createDerivedFont(int32_t, int32_t) override { return nullptr; }
};

class CForeignState : public CObject, public virtual IDrawState {};

class CForeignIcon : public CObject, public virtual IIcon {
public:
    CSize getSize() override { return CSize{16, 16}; }
};

TEST(CDCDrawBaseTest, ObjectsOfAnotherImplementationRaiseCastErrors) {
    DibTarget target(20, 20, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    // The interfaces accept these objects, so the mismatch appears only at run time; each call
    // must report it as a CCastError.
    const std::function<void()> calls[] = {
        [&] { draw->setFont(make<CForeignFont>().get()); },
        [&] { draw->restoreState(make<CForeignState>().get()); },
        [&] { draw->drawIcon(CPoint{0, 0}, make<CForeignIcon>().get()); },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), CCastError);
}

TEST(CDCDrawBaseTest, BlendingWithoutAMemoryDCRaises) {
    test::GdiFunctionsOverride gdi;
    DibTarget target(20, 20, kWhite);
    P<CRecordingDraw> draw = drawOn(target);
    gdi.functions().createCompatibleDC = &noDC;
    // The image itself is opaque; the partial opacity is what takes it to the path that needs a
    // memory device context.
    draw->setOpacity(0.5);
    P<CRGBAImage> image = imageOf(2, 2, patternAt);
    try {
        draw->drawImage(CPoint{0, 0}, image.get(), nullptr);
        FAIL() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"Error creating a GDI object of type 'Memory Device Context'.");
    }
}

TEST(CDCDrawBaseTest, DeviceContextIsGivenBackAsFound) {
    DibTarget target(20, 20, kWhite);
    HGDIOBJ pen = GetCurrentObject(target.dc(), OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(target.dc(), OBJ_BRUSH);
    HGDIOBJ font = GetCurrentObject(target.dc(), OBJ_FONT);
    {
        // The inner block ends the life of the draw object, and with it the pen, brush and font it
        // had selected must give way to the ones found at the start.
        P<CRecordingDraw> draw = drawOn(target);
        draw->setColor(0x0000FF);
        draw->fillRect(CRect{0, 0, 5, 5});
        draw->drawLine(CPoint{0, 0}, CPoint{5, 5});
        draw->setFont(draw->getFont()->createDerivedFont(20, IFont::Bold).get());
    }
    EXPECT_EQ(GetCurrentObject(target.dc(), OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(target.dc(), OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(target.dc(), OBJ_FONT), font);

    HDC owned = CreateCompatibleDC(nullptr);
    // The last argument hands over ownership. The object is a temporary that goes at the end of
    // this statement, and GetObjectType then returns 0 because the handle no longer names a GDI
    // object.
    make<CRecordingDraw>()->attach(owned, nullptr, true);
    EXPECT_EQ(GetObjectType(owned), DWORD(0));
}

TEST(CDCDrawBaseTest, AttachingAgainStartsAfreshOnTheNewDeviceContext) {
    DibTarget first(100, 100, kWhite);
    DibTarget second(30, 20, kWhite);
    HGDIOBJ pen = GetCurrentObject(first.dc(), OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(first.dc(), OBJ_BRUSH);
    HGDIOBJ font = GetCurrentObject(first.dc(), OBJ_FONT);
    P<CRecordingDraw> draw = drawOn(first);
    draw->setColor(0x0000FF);
    draw->fillRect(CRect{0, 0, 5, 5});
    draw->drawLine(CPoint{0, 0}, CPoint{5, 5});
    draw->setFont(draw->getFont()->createDerivedFont(20, IFont::Bold).get());
    draw->translate(CPoint{10, 10});
    draw->pushClip(CRect{0, 0, 50, 50});

    // Attaching again must first put back the objects selected into the first device context, then
    // drop the origin and the clips that belonged to it.
    draw->attach(second.dc(), nullptr, false);
    EXPECT_EQ(GetCurrentObject(first.dc(), OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(first.dc(), OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(first.dc(), OBJ_FONT), font);
    EXPECT_EQ(text(draw->getClip()), "0,0 30x20");
    // Neither call may remove anything: the old clip is not on the new stack, and the bottom entry
    // stays.
    draw->popClip();
    draw->popClip();
    EXPECT_EQ(text(draw->getClip()), "0,0 30x20");
    EXPECT_EQ(draw->clipStack().size(), 1u);

    std::vector<uint32_t> before = first.pixels();
    draw->setColor(0x000000);
    // Lands at 0,0 of the second surface, which shows that the translation by 10,10 is forgotten
    // too, while the first surface no longer changes.
    draw->fillRect(CRect{0, 0, 2, 2});
    EXPECT_EQ(second.colourAt(0, 0), 0u);
    EXPECT_EQ(second.colourAt(2, 2), 0xFFFFFFu);
    EXPECT_EQ(changedPixels(first, before), 0);

    // An owned device context goes back when the next one comes.
    HDC owned = CreateCompatibleDC(nullptr);
    P<CRecordingDraw> other = make<CRecordingDraw>();
    other->attach(owned, nullptr, true);
    other->attach(second.dc(), nullptr, false);
    EXPECT_EQ(GetObjectType(owned), DWORD(0));
}

} // namespace
