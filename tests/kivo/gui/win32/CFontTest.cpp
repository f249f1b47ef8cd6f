/*
 * Tests of a font object that wraps a GDI font handle: the style, size and metrics it reports, the
 * fonts derived from it, its errors and who deletes the handle. The expected values come either
 * from GDI itself, asked through a separate DC, or from fixed numbers at a chosen DPI. Two DPI
 * sources matter and are replaced separately: the device caps used for the reported size, and the
 * display list behind the screen DPI used for derived fonts. The fixture puts the display
 * functions back after each test and drops the remembered DPI.
 */
#include "kivo/gui/win32/CFont.h"

#include "kivo/CArray.h"
#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IDisplayInformation.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/gui/win32/ScreenDPI.h"
#include "kivo/win32/CDisplaySetting.h"
#include "kivo/gui/win32/GdiFunctionsOverride.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kivo;
using namespace kivo::gui;
using namespace kivo::gui::win32;
using kivo::test::wideText;

namespace {

const wchar_t* const kFace = L"Tahoma";

// A positive height asks GDI for the full cell height, a negative one for the character height
// without internal leading. The caller owns the returned handle and usually passes it on to a
// CFont.
HFONT makeFont(int height, int weight, bool italic, bool underline, bool strikeOut, BYTE quality) {
    return CreateFontW(height, 0, 0, 0, weight, italic, underline, strikeOut, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH, kFace);
}

// The face GDI picked for the font, which may stand in for the one asked for.
std::wstring faceOf(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    // The font has to leave the DC before the DC goes, since a font that is still selected cannot
    // be deleted properly by its owner.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return face;
}

// Returns what was asked of GDI when the font was made, including the sign of the height, which
// the text metrics do not show. The font must be an IWin32Font.
LOGFONTW descriptionOf(const P<IFont>& font) {
    LOGFONTW description = {};
    GetObjectW(dynamic_cast<IWin32Font*>(font.get())->getHFONT(), sizeof(description), &description);
    return description;
}

// A screen of the given DPI for the display scale.
class CFakeDisplay : public CObject, public virtual IDisplayInformation {
public:
    explicit CFakeDisplay(int logPixels) : m_logPixels(logPixels) {}
    String getName() override { return String("fake display"); }
    DisplayRect getRect() override { return DisplayRect(); }
    // Fills in only the structure size and the DPI, the one setting these tests need from the
    // display.
    P<IDisplaySetting> getCurrentSetting() override {
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        mode.dmLogPixels = WORD(m_logPixels);
        return make<kivo::win32::CDisplaySetting>(mode);
    }
    P<IArray> getSettings() override { return createArray(); }

private:
    int m_logPixels;
};

// Kept outside the fixture because the replaced display functions capture nothing and read the DPI
// from here when they are called.
int g_screenDPI = 96;

// Answers only for the vertical DPI. A caller that asked for another value would get 0 and show up
// in the result.
int WINAPI deviceAt120DPI(HDC, int index) {
    return index == LOGPIXELSY ? 120 : 0;
}

HFONT WINAPI noFont(const LOGFONTW*) {
    return nullptr;
}

class CFontTest : public ::testing::Test {
protected:
    void SetUp() override { m_screen = screenDPIFunctions(); }
    void TearDown() override {
        screenDPIFunctions() = m_screen;
        // The DPI may have been worked out from the fake display, so it must be dropped for the
        // next test to start from the real one.
        forgetScreenDPI();
    }

    // Puts one fake display in place of the real ones. The remembered DPI is dropped last, as
    // otherwise an earlier value would stay in use and the new display would have no effect.
    static void useScreenDPI(int dpi) {
        g_screenDPI = dpi;
        screenDPIFunctions() = ScreenDPIFunctions{[] { return true; }, [] {
                                                      P<IArray> displays = createArray();
                                                      displays->add(make<CFakeDisplay>(g_screenDPI));
                                                      return displays;
                                                  }};
        forgetScreenDPI();
    }

    ScreenDPIFunctions m_screen;
};

TEST_F(CFontTest, StyleBitsComeFromTheTextMetrics) {
    // Bold is derived from the weight, so FW_HEAVY counts as bold too. The last case sets all four
    // styles, whose bits add up to 15.
    struct Case {
        int weight;
        bool italic, underline, strikeOut;
        int32_t style;
    } cases[] = {
        {FW_NORMAL, false, false, false, 0},
        {FW_BOLD, false, false, false, IFont::Bold},
        {FW_BOLD, true, false, false, IFont::Bold | IFont::Italic},
        {FW_NORMAL, false, true, false, IFont::Underline},
        {FW_NORMAL, false, false, true, IFont::StrikeOut},
        {FW_HEAVY, true, true, true, 15},
    };
    for (const Case& c : cases) {
        P<CFont> font = CFont::create(makeFont(16, c.weight, c.italic, c.underline, c.strikeOut, DEFAULT_QUALITY),
                                      nullptr);
        EXPECT_EQ(font->getStyle(), c.style) << "weight " << c.weight;
        EXPECT_EQ(wideText(font->getName()), faceOf(font->getHFONT()));
        EXPECT_FALSE(font->getName()->isEmpty());
    }
}

TEST_F(CFontTest, AntialiasingFollowsTheQuality) {
    // 1 means antialiasing was asked for and 0 that it was refused. ClearType and the default
    // quality say neither, and both give -1.
    struct Case {
        BYTE quality;
        int32_t antialiasing;
    } cases[] = {
        {ANTIALIASED_QUALITY, 1},
        {NONANTIALIASED_QUALITY, 0},
        {CLEARTYPE_QUALITY, -1},
        {DEFAULT_QUALITY, -1},
    };
    for (const Case& c : cases) {
        P<CFont> font = CFont::create(makeFont(16, FW_NORMAL, false, false, false, c.quality), nullptr);
        EXPECT_EQ(font->getAntialiasing(), c.antialiasing) << "quality " << int(c.quality);
    }
}

TEST_F(CFontTest, MetricsAreReadFromTheGivenDeviceContext) {
    HDC dc = CreateCompatibleDC(nullptr);
    P<CFont> font = CFont::create(makeFont(16, FW_NORMAL, false, false, false, DEFAULT_QUALITY), dc);
    TEXTMETRICW metrics = {};
    HGDIOBJ previous = SelectObject(dc, font->getHFONT());
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    // The DC is gone before the getters run, so the font has to answer without it.
    DeleteDC(dc);

    EXPECT_EQ(font->getSize(), 16);
    EXPECT_EQ(font->getAscent(), metrics.tmAscent);
    EXPECT_EQ(font->getDescent(), metrics.tmDescent);
    EXPECT_EQ(font->getExternalLeading(), metrics.tmExternalLeading);
    // Ascent and descent together fill the cell, so they add up to the height that was requested.
    EXPECT_EQ(font->getAscent() + font->getDescent(), 16);
}

TEST_F(CFontTest, SizeIsTheCellHeightAt96DPI) {
    test::GdiFunctionsOverride gdi;
    gdi.functions().getDeviceCaps = &deviceAt120DPI;
    P<CFont> font = CFont::create(makeFont(16, FW_NORMAL, false, false, false, DEFAULT_QUALITY), nullptr);
    // 16 * 96 / 120 is 12.8, and the fraction is cut off, not rounded to 13.
    EXPECT_EQ(font->getSize(), 12);
}

TEST_F(CFontTest, DerivedFontKeepsFaceAndSizeAndTakesTheStyle) {
    useScreenDPI(96);
    P<CFont> regular = CFont::create(makeFont(16, FW_NORMAL, false, false, false, ANTIALIASED_QUALITY), nullptr);

    // -1 keeps the current value, for the size and the style alike.
    P<IFont> same = regular->createDerivedFont(-1, -1);
    EXPECT_EQ(descriptionOf(same).lfHeight, 16);
    EXPECT_EQ(same->getStyle(), 0);

    P<IFont> bold = regular->createDerivedFont(-1, IFont::Bold);
    EXPECT_EQ(bold->getStyle(), IFont::Bold);
    EXPECT_EQ(bold->getSize(), 16);
    EXPECT_EQ(wideText(bold->getName()), wideText(regular->getName()));
    EXPECT_EQ(bold->getAntialiasing(), 1);

    // Derives from the bold font, so a kept style must come from that font and not from the
    // regular one it was made from.
    P<IFont> larger = bold->createDerivedFont(24, -1);
    EXPECT_EQ(larger->getSize(), 24);
    EXPECT_EQ(larger->getStyle(), IFont::Bold);

    // A given style replaces the old one as a whole. Bold is not among these bits, so the weight
    // must be normal. The width of 0 leaves it to GDI to choose one that suits the height.
    LOGFONTW styled = descriptionOf(regular->createDerivedFont(20, IFont::Italic | IFont::Underline | IFont::StrikeOut));
    EXPECT_EQ(styled.lfHeight, 20);
    EXPECT_EQ(styled.lfWidth, 0);
    EXPECT_EQ(styled.lfWeight, FW_NORMAL);
    EXPECT_EQ(styled.lfItalic, 1);
    EXPECT_EQ(styled.lfUnderline, 1);
    EXPECT_EQ(styled.lfStrikeOut, 1);
}

TEST_F(CFontTest, DerivedHeightIsNegatedAbove96DPI) {
    useScreenDPI(120);
    P<CFont> font = CFont::create(makeFont(16, FW_NORMAL, false, false, false, DEFAULT_QUALITY), nullptr);
    // Sizes are scaled by 120 / 96 = 1.25 and then negated: the kept 16 becomes -20, 9 gives 11.25
    // and so -11, and 10 gives 12.5, which rounds away from zero to -13.
    struct Case {
        int32_t size;
        LONG height;
    } cases[] = {{-1, -20}, {9, -11}, {10, -13}};
    for (const Case& c : cases)
        EXPECT_EQ(descriptionOf(font->createDerivedFont(c.size, -1)).lfHeight, c.height) << c.size;
}

TEST_F(CFontTest, FailedDerivedFontNamesThisFont) {
    P<CFont> font = CFont::create(makeFont(16, FW_NORMAL, false, false, false, DEFAULT_QUALITY), nullptr);
    test::GdiFunctionsOverride gdi;
    gdi.functions().createFontIndirect = &noFont;
    try {
        font->createDerivedFont(-1, IFont::Bold);
        FAIL() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(wideText(error.getMessage()),
                  L"Error creating a derived font from '" + faceOf(font->getHFONT()) + L"'.");
        EXPECT_EQ(wideText(error.getType()), L"Error");
    }
}

TEST_F(CFontTest, FailedDerivedFontMessageIsLocalized) {
    P<CFont> font = CFont::create(makeFont(16, FW_NORMAL, false, false, false, DEFAULT_QUALITY), nullptr);
    test::GdiFunctionsOverride gdi;
    gdi.functions().createFontIndirect = &noFont;
    P<IStringLocalizer> localizer = getGlobalInstance<IStringLocalizer>();
    // The text is looked up by this key, and %NAME% is replaced by the face name of the source
    // font.
    localizer->setText(String("kivo.gui.win32.CFont.createDerivedFont"), String("Keine Ableitung von %NAME%"));
    const test::Raised raised = test::raisedBy([&] { font->createDerivedFont(20, -1); });
    // The localizer is shared by the whole process. Because raisedBy catches the error, this line
    // is reached and later tests see the default messages again.
    localizer->clear();
    EXPECT_EQ(raised.message, L"Keine Ableitung von " + faceOf(font->getHFONT()));
    EXPECT_EQ(raised.type, L"Error");
}

TEST_F(CFontTest, OnlyAnOwnedFontIsDeleted) {
    HFONT kept = makeFont(16, FW_NORMAL, false, false, false, DEFAULT_QUALITY);
    HFONT owned = makeFont(16, FW_NORMAL, false, false, false, DEFAULT_QUALITY);
    // Both temporary objects are destroyed at the end of their own statements, so the handles can
    // be checked right after.
    make<CFont>(kept, nullptr, false);
    make<CFont>(owned, nullptr, true);
    EXPECT_EQ(GetObjectType(kept), DWORD(OBJ_FONT));
    EXPECT_EQ(GetObjectType(owned), DWORD(0));
    // The font object left this handle alone, so the test has to delete it.
    DeleteObject(kept);
}

} // namespace
