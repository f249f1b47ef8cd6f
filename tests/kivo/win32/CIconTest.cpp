/*
 * Exercises win32::CIcon on real icon handles: the pixel size it reports, and whether the end of
 * the wrapper also ends the handle. Two helpers build icons with the two bitmap layouts, and a
 * third probes a handle after its wrapper has gone. A handle that no wrapper owns at the end is
 * destroyed by the test itself.
 */
#include "kivo/win32/CIcon.h"

#include "kivo/P.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kivo;

namespace {

HICON colourIcon(int width, int height) {
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    ICONINFO info = {TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so the originals stay with the caller and would leak
    // without this.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

HICON monochromeIcon(int width, int height) {
    // One bit per pixel: 32 x 32 takes 32 / 8 * 32 = 128 bytes. Rows are word aligned, so the
    // width has to be a multiple of 16.
    std::vector<BYTE> andMask(width / 8 * height, 0xFF);
    std::vector<BYTE> xorMask(width / 8 * height, 0x00);
    return CreateIcon(nullptr, width, height, 1, 1, andMask.data(), xorMask.data());
}

bool isLiveIcon(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return false;
    // GetIconInfo makes new bitmaps that the caller must delete; a monochrome icon gets no colour
    // bitmap.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return true;
}

TEST(CIconTest, ReportsThePixelSizeOfColourAndMonochromeIcons) {
    struct Case {
        const char* name;
        HICON icon;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"colour 32 x 32", colourIcon(32, 32), 32, 32},
        {"colour 16 x 24", colourIcon(16, 24), 16, 24},
        // The mask of a monochrome icon is 32 x 64: AND above XOR.
        {"monochrome 32 x 32", monochromeIcon(32, 32), 32, 32},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.icon, nullptr) << c.name;
        P<win32::CIcon> icon = make<win32::CIcon>(c.icon, true);
        CSize size = icon->getSize();
        EXPECT_EQ(size.width, c.width) << c.name;
        EXPECT_EQ(size.height, c.height) << c.name;
    }
}

TEST(CIconTest, AnInvalidOrNullHandleHasNoSize) {
    HICON gone = colourIcon(16, 16);
    DestroyIcon(gone);
    for (HICON handle : {static_cast<HICON>(nullptr), gone}) {
        // Not owned, since one handle is null and the other already destroyed.
        P<win32::CIcon> icon = make<win32::CIcon>(handle, false);
        EXPECT_EQ(icon->getSize().width, 0);
        EXPECT_EQ(icon->getSize().height, 0);
    }
}

TEST(CIconTest, DestroysItsHandleOnlyWhenItOwnsItAtTheEnd) {
    struct Case {
        bool ownsAtStart;
        bool ownsAtEnd;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}, Case{true, false}, Case{false, true}}) {
        HICON handle = colourIcon(16, 16);
        {
            // The inner scope ends the wrapper before the handle is probed.
            P<win32::CIcon> icon = make<win32::CIcon>(handle, c.ownsAtStart);
            EXPECT_EQ(icon->ownsHandle(), c.ownsAtStart);
            icon->setOwnsHandle(c.ownsAtEnd);
            EXPECT_EQ(icon->ownsHandle(), c.ownsAtEnd);
            EXPECT_EQ(icon->getHICON(), handle);
        }
        // The last setting alone decides: true -> false leaves the icon alive, false -> true
        // destroys it.
        EXPECT_EQ(isLiveIcon(handle), !c.ownsAtEnd) << c.ownsAtStart << " -> " << c.ownsAtEnd;
        if (!c.ownsAtEnd)
            DestroyIcon(handle);
    }
}

} // namespace
