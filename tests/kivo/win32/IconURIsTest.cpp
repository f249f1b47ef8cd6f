#include "kivo/win32/IconURIs.h"

#include "kivo/Base64.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/IURI.h"
#include "kivo/TestText.h"
#include "kivo/win32/CIconFactory.h"
#include "kivo/win32/CWin32IconHandleURI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

std::wstring textOf(const P<IURI>& uri) {
    return wideText(uri->toString());
}

TEST(IconURIsTest, SystemIconsAreTheIndexInDecimal) {
    EXPECT_EQ(textOf(win32::createSystemIconURI(12)), L"winsysicon:12");
    P<IURI> negative = win32::createSystemIconURI(-3);
    EXPECT_EQ(wideText(negative->getSchemeSpecificPart()), L"-3");
}

TEST(IconURIsTest, IconFilesCarryTheFilePathAndTheIndexAsFragment) {
    P<IURI> uri = win32::createIconFileURI(String(L"C:\\Program Files\\app.exe"), 3);
    EXPECT_TRUE(uri->hasScheme(String(L"iconfile")));
    EXPECT_EQ(wideText(uri->getPath()), L"/C:/Program Files/app.exe");
    EXPECT_EQ(wideText(uri->getFragment()), L"3");
}

TEST(IconURIsTest, AHandleURIOwnsItsIcon) {
    HICON icon = CreateIcon(nullptr, 1, 1, 1, 1, std::vector<BYTE>(4, 0xFF).data(), std::vector<BYTE>(4, 0).data());
    ASSERT_NE(icon, nullptr);
    {
        P<IURI> uri = win32::createIconHandleURI(icon);
        EXPECT_TRUE(uri->hasScheme(String(L"winHandle")));
        EXPECT_EQ(wideText(uri->getPath()), L"/" + std::to_wstring(reinterpret_cast<uintptr_t>(icon)));
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    ICONINFO after = {};
    EXPECT_FALSE(GetIconInfo(icon, &after));

    P<IURI> none = win32::createIconHandleURI(nullptr);
    EXPECT_EQ(wideText(none->getPath()), L"/0");
}

TEST(IconFactoryTest, StockIconsFollowTheTableAndDefaultToTheGenericDocument) {
    // Wine reports Windows 7, so the NT 6 column applies.
    P<win32::CIconFactory> factory = make<win32::CIconFactory>();
    EXPECT_EQ(textOf(factory->getStockIconURI(0)), L"winresicon:shell32.dll,-1");
    EXPECT_EQ(textOf(factory->getStockIconURI(2)), L"winresicon:imageres.dll,-15");
    EXPECT_EQ(textOf(factory->getStockIconURI(7)), L"winresicon:imageres.dll,-1024");
    EXPECT_EQ(textOf(factory->getStockIconURI(12)), L"winresicon:explorer.exe,-101");
    EXPECT_EQ(textOf(factory->getStockIconURI(13)), L"winresicon:shell32,-1");
    EXPECT_EQ(textOf(factory->getStockIconURI(-1)), L"winresicon:shell32,-1");
}

TEST(IconFactoryTest, EmbeddedIconsCarryTheSizeAndEveryRow) {
    std::vector<uint8_t> pixels(16 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    P<win32::CIconFactory> factory = make<win32::CIconFactory>();
    P<IURI> uri = factory->createEmbeddedIconURI(pixels.data(), 64, 16);
    EXPECT_TRUE(uri->hasScheme(String(L"embeddedresourceicon")));

    std::string path;
    for (wchar_t c : wideText(uri->getPath()))
        path.push_back(static_cast<char>(c));
    EXPECT_EQ(path.size(), 1376u);
    P<IMemoryBlock> payload = decodeBase64(path.data(), static_cast<int32_t>(path.size()), nullptr);
    ASSERT_EQ(payload->getSize(), 8 + 1024);
    const uint8_t* bytes = static_cast<const uint8_t*>(payload->getData());
    int32_t width = 0, height = 0;
    std::memcpy(&width, bytes, 4);
    std::memcpy(&height, bytes + 4, 4);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(std::memcmp(bytes + 8, pixels.data(), pixels.size()), 0);
}

} // namespace
