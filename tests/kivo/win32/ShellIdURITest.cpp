/*
 * Checks the two-way conversion between shell item ID lists and shellid: URIs, in which each
 * item's data bytes become one path segment of hex digits. Tables of cases drive the writing,
 * reading and refusal tests, and each row is traced so that a failure names it. The last test
 * feeds two lists from the shell and a hand-made one through createShellIdURI, back to text and
 * through parseShellIdURI, and expects the same items.
 */
#include "kivo/win32/ShellIdURI.h"

#include "kivo/CParseError.h"
#include "kivo/CURI.h"
#include "kivo/CURIFormatError.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/ItemIDBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::asIDList;
using kivo::test::ItemData;
using kivo::test::itemIDListBytes;
using kivo::test::itemsOf;
using kivo::test::wideText;
using kivo::win32::CItemIDList;
using kivo::win32::createShellIdURI;
using kivo::win32::parseShellIdURI;

namespace {

P<IURI> parsed(const std::wstring& text) {
    return P<IURI>(CURI::create(stringOf(text)));
}

std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toString()) : L"(null)";
}

// The list the shell itself gives for a special folder.
struct ShellLocation {
    // The shell allocates the list with the COM task allocator and the caller owns it. A failed
    // call leaves null, which the test asserts against before use and CoTaskMemFree ignores.
    explicit ShellLocation(int csidl) {
        if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)))
            list = nullptr;
    }
    ~ShellLocation() { CoTaskMemFree(list); }
    LPITEMIDLIST list = nullptr;
};

struct WrittenCase {
    const char* name;
    std::vector<ItemData> items;
    bool isFolder;
    const wchar_t* text;
};

TEST(ShellIdURITest, WritesEachItemsDataBytesAsLowerCaseHex) {
    // The hex is two digits a byte, so 0x01 gives 01 and 0x00 gives 00. The folder flag only adds
    // a closing slash, and an empty list is just / with or without it.
    const WrittenCase cases[] = {
        {"empty", {}, false, L"shellid:/"},
        {"empty folder", {}, true, L"shellid:/"},
        {"two items", {{0x1F, 0x50}, {0xE0, 0x4F, 0xD0}}, false, L"shellid:/1f50/e04fd0"},
        {"two items folder", {{0x1F, 0x50}, {0xE0, 0x4F, 0xD0}}, true, L"shellid:/1f50/e04fd0/"},
        {"every nibble", {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x00, 0xFF}}, false,
         L"shellid:/0123456789abcdef00ff"},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = itemIDListBytes(c.items);
        CItemIDList list(asIDList(bytes), true);
        P<IURI> uri = createShellIdURI(&list, c.isFolder);
        ASSERT_TRUE(uri);
        EXPECT_EQ(textOf(uri), c.text);
        EXPECT_EQ(wideText(uri->getScheme()), L"shellid");
        EXPECT_FALSE(uri->hasAuthority());
        // The first 8 characters are shellid: itself, so the path expected is the rest, with its
        // leading slash.
        EXPECT_EQ(wideText(uri->getPath()), std::wstring(c.text).substr(8));
        // A bare / counts as a folder whatever flag was passed.
        EXPECT_EQ(uri->isFolder(), c.isFolder || c.items.empty());
    }
}

TEST(ShellIdURITest, NoListAtAllIsTheShellRoot) {
    CItemIDList none;
    EXPECT_EQ(textOf(createShellIdURI(&none, false)), L"shellid:/");
    EXPECT_EQ(textOf(createShellIdURI(&none, true)), L"shellid:/");
    EXPECT_EQ(textOf(createShellIdURI(nullptr, true)), L"shellid:/");
}

struct ReadCase {
    const wchar_t* text;
    std::vector<ItemData> items;
};

TEST(ShellIdURITest, ReadsTheItemIdsOfTheUnescapedPath) {
    // Escapes are undone before the digits are paired: %31f%350 becomes 1f50 and then the bytes 1F
    // 50. An odd last character is dropped, so a lone a leaves one item without data. A double
    // slash between items gives an empty item, while a closing slash adds none.
    const ReadCase cases[] = {
        {L"shellid:/1f50", {{0x1F, 0x50}}},
        {L"shellid:/1F50/", {{0x1F, 0x50}}},
        {L"SHELLID:/1f50", {{0x1F, 0x50}}},
        {L"shellid:/1f5", {{0x1F}}},
        // The unpaired last character is never decoded.
        {L"shellid:/1fz", {{0x1F}}},
        {L"shellid:/a", {{}}},
        {L"shellid:/%31f%350", {{0x1F, 0x50}}},
        {L"shellid:/1f50/e04fd0/", {{0x1F, 0x50}, {0xE0, 0x4F, 0xD0}}},
        {L"shellid:/1f50//e0", {{0x1F, 0x50}, {}, {0xE0}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        P<CItemIDList> list = parseShellIdURI(parsed(c.text));
        ASSERT_TRUE(list);
        ASSERT_FALSE(list->isNull());
        EXPECT_EQ(itemsOf(list->getIDList()), c.items);
        // cb counts its own two bytes as well as the data, so 1f50 gives 4 and an item without
        // data gives 2.
        EXPECT_EQ(list->getFirstItemID()->cb, c.items[0].size() + 2);
    }
}

TEST(ShellIdURITest, TheShellRootReadsAsTheNullList) {
    for (const wchar_t* text : {L"shellid:/", L"shellid:///"}) {
        SCOPED_TRACE(text);
        P<CItemIDList> list = parseShellIdURI(parsed(text));
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->isNull());
    }
}

enum class Raised { TypeNotSupported, Format, Parse };

struct RefusedCase {
    std::wstring text;
    Raised error;
    const wchar_t* message;
};

TEST(ShellIdURITest, RefusesOtherSchemesMalformedPathsAndBadDigits) {
    // The 2 * 0xFFFE digits make 65534 data bytes; with the 2 bytes of the size field that is
    // 65536, and a USHORT ends at 65535.
    const std::wstring hugeItem = L"shellid:/" + std::wstring(2 * 0xFFFE, L'a');
    const RefusedCase cases[] = {
        {L"file:///C:/1f50", Raised::TypeNotSupported, L"This type of URI ('file:///C:/1f50') is not supported."},
        {L"/1f50", Raised::TypeNotSupported, L"This type of URI ('/1f50') is not supported."},
        {L"shellid:", Raised::Format, L"The URI ('shellid:') has an invalid format."},
        {L"shellid:1f50", Raised::Format, L"The URI ('shellid:1f50') has an invalid format."},
        {L"shellid:/1g", Raised::Parse, L"Error parsing hex data."},
        {L"shellid:/1f50/zz", Raised::Parse, L"Error parsing hex data."},
        // One byte more than a 16-bit item size can count.
        {hugeItem, Raised::Format, nullptr},
    };
    for (const RefusedCase& c : cases) {
        // Cut to 40 characters because the huge item would put over 131000 into the trace.
        SCOPED_TRACE(c.text.substr(0, 40));
        try {
            parseShellIdURI(parsed(c.text));
            ADD_FAILURE() << "no error";
        } catch (const CException& e) {
            switch (c.error) {
            case Raised::TypeNotSupported:
                EXPECT_NE(dynamic_cast<const CURITypeNotSupportedError*>(&e), nullptr);
                break;
            case Raised::Format:
                EXPECT_NE(dynamic_cast<const CURIFormatError*>(&e), nullptr);
                break;
            case Raised::Parse:
                EXPECT_NE(dynamic_cast<const CParseError*>(&e), nullptr);
                EXPECT_EQ(wideText(e.getType()), L"Parse error");
                break;
            }
            // A null message, as for the huge item, leaves only the class checked.
            if (c.message)
                EXPECT_EQ(wideText(e.getMessage()), c.message);
        }
    }
    EXPECT_THROW(parseShellIdURI(nullptr), CURITypeNotSupportedError);
}

TEST(ShellIdURITest, ShellListsReadBackToTheSameItemIds) {
    ShellLocation computer(CSIDL_DRIVES);
    ShellLocation windows(CSIDL_WINDOWS);
    ASSERT_NE(computer.list, nullptr);
    ASSERT_NE(windows.list, nullptr);
    // The data holds a zero byte, 2F (the code of /) and 25 32 46 (the text %2F). Written as hex
    // they become 00/ff002f/253246, so none of them can act as a separator or an escape.
    std::vector<uint8_t> handMade = itemIDListBytes({{0x00}, {0xFF, 0x00, 0x2F}, {0x25, 0x32, 0x46}});
    for (LPCITEMIDLIST source : {static_cast<LPCITEMIDLIST>(computer.list),
                                 static_cast<LPCITEMIDLIST>(windows.list), asIDList(handMade)}) {
        CItemIDList list(source, true);
        for (bool isFolder : {false, true}) {
            P<IURI> uri = createShellIdURI(&list, isFolder);
            SCOPED_TRACE(textOf(uri));
            P<CItemIDList> back = parseShellIdURI(parsed(wideText(uri->toString())));
            EXPECT_EQ(itemsOf(back->getIDList()), itemsOf(source));
            EXPECT_EQ(back->getByteSize(), list.getByteSize());
        }
    }
}

} // namespace
