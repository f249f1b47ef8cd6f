/*
 * Checks the file type object alone, with no manager or registry involved: which of its two icon
 * sources answers, what a freshly made object holds, what a shell record fills in, and how URIs
 * and extensions are kept. Each test makes its own objects and reads them back through the
 * getters. Icons are reduced to text, so that a missing icon compares like any other value.
 */
#include "kivo/win32/CFileType.h"

#include "kivo/CURI.h"
#include "kivo/IEnum.h"
#include "kivo/IURI.h"
#include "kivo/NextString.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

std::wstring iconText(win32::CFileType& type) {
    P<IURI> icon = type.getIconURI();
    return icon ? wideText(icon->toString()) : L"(none)";
}

TEST(CFileTypeTest, TheSystemIconIndexWinsOverTheIconURI) {
    struct Row {
        int32_t index;
        const wchar_t* iconURI;
        const wchar_t* expected;
    };
    // The sign of the index decides: 0 is a real index and gives winsysicon:0, while -1 and -2
    // both count as none and let the icon URI through, if there is one.
    const Row rows[] = {
        {-1, nullptr, L"(none)"},
        {-1, L"winresicon:shell32.dll,-2", L"winresicon:shell32.dll,-2"},
        {0, nullptr, L"winsysicon:0"},
        {5, L"winresicon:shell32.dll,-2", L"winsysicon:5"},
        {-2, L"winresicon:x.dll,-7", L"winresicon:x.dll,-7"},
    };
    for (const Row& row : rows) {
        P<win32::CFileType> type = make<win32::CFileType>();
        type->setSystemIconIndex(row.index);
        // Null rows skip the setter, so the first row reaches the case with neither source.
        if (row.iconURI)
            type->setIconURI(*CURI::create(String(row.iconURI)));
        EXPECT_EQ(iconText(*type), row.expected) << row.index;
    }
}

TEST(CFileTypeTest, ANewTypeHasNothingButTheShellRecordGivesNameAndIcon) {
    P<win32::CFileType> plain = make<win32::CFileType>();
    EXPECT_EQ(iconText(*plain), L"(none)");
    EXPECT_TRUE(plain->getDisplayName()->isEmpty());
    EXPECT_TRUE(plain->getAssociatedApplicationName()->isEmpty());
    EXPECT_FALSE(plain->getAssociatedApplicationURI());
    EXPECT_FALSE(plain->getExtensions()->hasMore());
    EXPECT_FALSE(plain->isCategory());

    SHFILEINFOW info = {};
    wcscpy(info.szTypeName, L"Text Document");
    info.iIcon = 7;
    P<win32::CFileType> shell = make<win32::CFileType>(info);
    EXPECT_EQ(wideText(shell->getDisplayName()), L"Text Document");
    EXPECT_EQ(shell->getSystemIconIndex(), 7);
    EXPECT_EQ(iconText(*shell), L"winsysicon:7");
}

TEST(CFileTypeTest, URIsAreCopiedAndExtensionsKeptInOrder) {
    P<win32::CFileType> type = make<win32::CFileType>();
    P<IURI> application = CURI::create(String(L"file:///C:/Tools/edit.exe"));
    P<IURI> icon = CURI::create(String(L"winresicon:edit.exe,-1"));
    type->setAssociatedApplicationURI(*application);
    type->setIconURI(*icon);
    // Another object with the same text: the caller's URI is not the one handed back.
    EXPECT_NE(type->getAssociatedApplicationURI().get(), application.get());
    EXPECT_EQ(wideText(type->getAssociatedApplicationURI()->toString()), L"file:///C:/Tools/edit.exe");
    EXPECT_NE(type->getIconURI().get(), icon.get());

    String first(L".TXT");
    type->addExtension(first.get());
    type->addExtension(String(L".text").get());
    P<IEnum> extensions = type->getExtensions();
    // Compared by pointer: the string added comes back itself, upper case and all, not a copy or a
    // normalised spelling.
    EXPECT_EQ(nextString(extensions).get(), first.get());
    EXPECT_EQ(wideText(nextString(extensions)), L".text");
    EXPECT_FALSE(extensions->hasMore());
}

} // namespace
