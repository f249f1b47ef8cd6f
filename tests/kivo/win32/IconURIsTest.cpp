/*
 * Tests for the URIs that name icons and module resources by index, file path or handle. Some are
 * built by the win32 create functions and checked part by part. Others are written out as text and
 * read back by getResourceModule, getResourceName and parseIconHandle, which give the native
 * handle or name and throw CParseError for a malformed number. The handle test also checks
 * ownership: the icon is destroyed once the last reference to its URI goes.
 */
#include "kivo/win32/IconURIs.h"

#include "kivo/CInt64.h"
#include "kivo/CParseError.h"
#include "kivo/CURI.h"
#include "kivo/IURI.h"
#include "kivo/TestText.h"
#include "kivo/win32/CWin32IconHandleURI.h"

#include <gtest/gtest.h>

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
        // GetIconInfo succeeds only for a live icon, so it serves here and after the block to tell
        // whether the handle still exists. It hands out new bitmaps, which the caller has to
        // delete.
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

TEST(IconURIsTest, ModuleResourcesNameTheirModuleByHandleAndWriteHashAsAsterisk) {
    // With no authority the module is the running program's own. The asterisk stands for the # of
    // a numeric resource name, since a bare # would start the URI's fragment.
    P<IURI> own = CURI::create(String(L"winModRes:/*101"));
    EXPECT_EQ(win32::getResourceModule(own.get()), GetModuleHandleW(nullptr));
    EXPECT_EQ(wideText(win32::getResourceName(own.get())), L"#101");

    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    ASSERT_NE(shell, nullptr);
    P<IURI> named = CURI::create(String(L"winModRes://") +
                                 CInt64::toString(static_cast<int64_t>(reinterpret_cast<intptr_t>(shell))) +
                                 String(L"/FOLDER"));
    EXPECT_EQ(win32::getResourceModule(named.get()), shell);
    EXPECT_EQ(wideText(win32::getResourceName(named.get())), L"FOLDER");

    P<IURI> bad = CURI::create(String(L"winModRes://shell/*1"));
    EXPECT_THROW(win32::getResourceModule(bad.get()), CParseError);
}

TEST(IconURIsTest, HandleURIsReadBackTheirHandle) {
    // 0x80001234 is 2147488308 in decimal, above the largest signed 32-bit value 2147483647, so a
    // parser limited to that range would fail here.
    HICON icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x80001234u));
    P<IURI> uri = CURI::create(String(L"winHandle:/2147488308"));
    EXPECT_EQ(win32::parseIconHandle(uri.get()), icon);
    EXPECT_EQ(win32::parseIconHandle(CURI::create(String(L"winHandle:/0")).get()), nullptr);
    EXPECT_THROW(win32::parseIconHandle(CURI::create(String(L"winHandle:/-5")).get()), CParseError);
    EXPECT_THROW(win32::parseIconHandle(CURI::create(String(L"winHandle:/12x")).get()), CParseError);
}

} // namespace
