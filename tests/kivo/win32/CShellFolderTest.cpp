// Shell folders against the shell of the running system: what they answer is
// compared with what the shell's own functions report.
#include "kivo/win32/CShellFolder.h"

#include "kivo/CError.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/win32/ComApartment.h"
#include "kivo/win32/ItemIDBytes.h"
#include "kivo/win32/ScratchFolder.h"
#include "kivo/win32/ShellIconSchemes.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ComApartment;
using kivo::test::isShellIconURI;
using kivo::test::itemsOf;
using kivo::test::ScratchFolder;
using kivo::test::wideText;
using kivo::win32::CItemIDList;
using kivo::win32::CShellFolder;

namespace {

// The list the shell itself parses from a path, absolute.
P<CItemIDList> shellParsed(const std::wstring& path) {
    // SHParseDisplayName allocates the list and leaves it to its caller. Nothing here frees it
    // after create, which gets false, where the list laid over a local byte buffer in the desktop
    // test gets true.
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr)))
        return nullptr;
    return CItemIDList::create(list, false);
}

// Works like shellParsed, but starts from a CSIDL number, for folders such as the computer folder
// that have no disk path. Failure gives a null pointer, so the test asserts the result before
// using it.
P<CItemIDList> specialFolder(int csidl) {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)))
        return nullptr;
    return CItemIDList::create(list, false);
}

// Every child of a folder, by the name it parses from.
std::vector<std::wstring> parsingNamesOf(CShellFolder& folder, DWORD flags) {
    // A folder that hands out no enumerator yields an empty vector, so a test that looks for a
    // name fails on its expectation instead of crashing.
    std::vector<std::wstring> names;
    IEnumIDList* items = folder.enumObjects(nullptr, flags);
    if (!items)
        return names;
    LPITEMIDLIST item = nullptr;
    // Next answers S_OK only while it delivers the one item asked for, and S_FALSE ends the loop.
    // The fetched count may be null just because a single item is requested.
    while (items->Next(1, &item, nullptr) == S_OK) {
        CItemIDList child(item, false);
        // The two flags together ask for the name relative to this folder in the form it parses
        // from: "note.txt" for a file, "C:\" for a drive.
        names.push_back(wideText(folder.getDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING)));
    }
    // The enumerator is a raw COM pointer, so its reference is given back by hand once the loop is
    // done.
    items->Release();
    return names;
}

bool contains(const std::vector<std::wstring>& names, const std::wstring& name) {
    for (const std::wstring& n : names)
        if (n == name)
            return true;
    return false;
}

// Turns a refusal into its message so that tests can compare text. If nothing is thrown, the
// placeholder comes back and fails the caller's comparison, which shows in the log what happened.
std::wstring errorOf(CShellFolder& folder, const std::wstring& name) {
    try {
        folder.parseDisplayName(nullptr, stringOf(name));
    } catch (const CError& e) {
        EXPECT_EQ(wideText(e.getType()), L"Error");
        return wideText(e.getMessage());
    }
    return L"(no error)";
}

class CShellFolderTest : public ::testing::Test {
protected:
    // Declared first, so COM is up before the scratch folder is made and goes down after it. The
    // shell objects a test body holds are gone by then too, since fixture members outlive the
    // body's locals.
    ComApartment com;
    ScratchFolder scratch;
};

TEST_F(CShellFolderTest, TheNullAndTheEmptyListBindTheDesktop) {
    // A list without items names the root of the shell namespace, the desktop. The bytes are kept
    // in a local that outlives each list built over them in the loop.
    std::vector<uint8_t> emptyBytes = kivo::test::itemIDListBytes({});
    P<CItemIDList> windows = shellParsed(L"C:\\windows");
    ASSERT_TRUE(windows);
    for (bool isNull : {true, false}) {
        SCOPED_TRACE(isNull ? "null" : "empty");
        CItemIDList root = isNull ? CItemIDList() : CItemIDList(kivo::test::asIDList(emptyBytes), true);
        P<CShellFolder> desktop = CShellFolder::create(root);
        // The folder reports the list in the form it was given: null stays null and empty stays
        // empty, although both bind the same desktop.
        EXPECT_EQ(desktop->getItemIDList().isNull(), isNull);
        EXPECT_EQ(desktop->getItemIDList().isEmpty(), !isNull);
        // The desktop parses paths into absolute lists.
        P<CItemIDList> parsed = desktop->parseDisplayName(nullptr, String(L"C:\\windows"));
        EXPECT_EQ(itemsOf(parsed->getIDList()), itemsOf(windows->getIDList()));
        EXPECT_TRUE(isShellIconURI(CShellFolder::getIconURIFromFileInfo(root, false)));
    }
}

TEST_F(CShellFolderTest, TheComputerFolderListsDrivesAsFolders) {
    P<CItemIDList> computer = specialFolder(CSIDL_DRIVES);
    ASSERT_TRUE(computer);
    P<CShellFolder> folder = CShellFolder::create(*computer);
    EXPECT_EQ(itemsOf(folder->getItemIDList().getIDList()), itemsOf(computer->getIDList()));
    EXPECT_TRUE(contains(parsingNamesOf(*folder, SHCONTF_FOLDERS), L"C:\\"));

    P<CItemIDList> drive = folder->parseDisplayName(nullptr, String(L"C:\\"));
    // Parsing in a folder gives a list relative to it, so a drive is a single item here, whereas
    // the desktop yields the whole way from the root.
    ASSERT_EQ(itemsOf(drive->getIDList()).size(), 1u);
    ULONG driveBits = folder->getAttributesOf(*drive, SFGAO_FOLDER | SFGAO_LINK);
    // The mask keeps unrequested bits out of the comparison. Equality with SFGAO_FOLDER alone also
    // proves that the drive is not reported as a link.
    EXPECT_EQ(driveBits & (SFGAO_FOLDER | SFGAO_LINK), static_cast<ULONG>(SFGAO_FOLDER));
    EXPECT_EQ(wideText(folder->getDisplayNameOf(*drive, SHGDN_FORPARSING)), L"C:\\");
    EXPECT_FALSE(folder->getTypeName(*drive)->isNull());
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        EXPECT_TRUE(isShellIconURI(folder->getIconURI(*drive, open)));
    }
}

TEST_F(CShellFolderTest, ItemsOfADiskFolderAnswerForThemselves) {
    scratch.write(L"note.txt", {'x'});
    ASSERT_TRUE(CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr));
    P<CItemIDList> absolute = shellParsed(scratch.path());
    ASSERT_TRUE(absolute);
    P<CShellFolder> folder = CShellFolder::create(*absolute);

    std::vector<std::wstring> everything = parsingNamesOf(*folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    EXPECT_TRUE(contains(everything, L"note.txt"));
    EXPECT_TRUE(contains(everything, L"sub"));
    // Without SHCONTF_NONFOLDERS the same folder must leave the file out.
    std::vector<std::wstring> folders = parsingNamesOf(*folder, SHCONTF_FOLDERS);
    EXPECT_FALSE(contains(folders, L"note.txt"));

    struct ItemCase {
        const wchar_t* name;
        bool isFolder;
    };
    for (const ItemCase& c : {ItemCase{L"note.txt", false}, ItemCase{L"sub", true}}) {
        SCOPED_TRACE(c.name);
        P<CItemIDList> child = folder->parseDisplayName(nullptr, String(c.name));
        ASSERT_EQ(itemsOf(child->getIDList()).size(), 1u);
        EXPECT_EQ(wideText(folder->getDisplayNameOf(*child, SHGDN_INFOLDER | SHGDN_FORPARSING)), c.name);
        // Dropping SHGDN_INFOLDER turns the relative name into the full path, so "sub" becomes the
        // scratch path followed by "\sub".
        EXPECT_EQ(wideText(folder->getDisplayNameOf(*child, SHGDN_FORPARSING)), scratch.file(c.name));
        EXPECT_EQ((folder->getAttributesOf(*child, SFGAO_FOLDER) & SFGAO_FOLDER) != 0, c.isFolder);

        // The type name is the one the shell gives the item's absolute list.
        P<CItemIDList> full = shellParsed(scratch.file(c.name));
        // SHGFI_PIDL makes the function read its first argument as an item list, hence the cast.
        // It needs an absolute list, so the full path is parsed afresh instead of passing the
        // child, which only has meaning inside its folder.
        SHFILEINFOW info = {};
        ASSERT_NE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(full->getIDList()), 0, &info, sizeof info,
                                 SHGFI_TYPENAME | SHGFI_PIDL),
                  0u);
        EXPECT_EQ(wideText(folder->getTypeName(*child)), info.szTypeName);

        for (bool open : {false, true}) {
            SCOPED_TRACE(open);
            EXPECT_TRUE(isShellIconURI(folder->getIconURI(*child, open)));
            int32_t index = folder->getIconIndex(*child, open);
            EXPECT_GE(index, -1);
            // Both outputs start with values the call would not produce by itself. When it answers
            // false, a null location and an index of -1 therefore prove that it reset them.
            String location(L"unset");
            int32_t locationIndex = 42;
            if (folder->getIconLocation(*child, open, location, locationIndex)) {
                EXPECT_FALSE(location->isNull());
            } else {
                EXPECT_TRUE(location->isNull());
                EXPECT_EQ(locationIndex, -1);
            }
        }
    }
}

TEST_F(CShellFolderTest, ANameWithTheLongPathPrefixIsTriedWithoutIt) {
    P<CShellFolder> desktop = CShellFolder::create(CItemIDList());
    P<CItemIDList> windows = shellParsed(L"C:\\windows");
    // The desktop must arrive at the same items for the prefixed path as the shell does for the
    // plain one.
    P<CItemIDList> prefixed = desktop->parseDisplayName(nullptr, String(L"\\\\?\\C:\\windows"));
    EXPECT_EQ(itemsOf(prefixed->getIDList()), itemsOf(windows->getIDList()));
}

TEST_F(CShellFolderTest, ARefusedNameIsNamedAsTheCallerGaveIt) {
    P<CShellFolder> desktop = CShellFolder::create(CItemIDList());
    // The second name carries the long path prefix. Even if a parse without it is tried, the
    // message has to quote the name with the prefix still on.
    for (const std::wstring& name : {scratch.file(L"missing"), L"\\\\?\\" + scratch.file(L"missing")}) {
        SCOPED_TRACE(name);
        std::wstring message = errorOf(*desktop, name);
        std::wstring expected = L"Error obtaining ITEMIDLIST from path or name:" + name + L" result:-";
        // Only the fixed beginning is compared. What follows "result:" and the dash comes from the
        // failed call, so it is merely required to be there.
        EXPECT_EQ(message.substr(0, expected.size()), expected);
        EXPECT_GT(message.size(), expected.size());
    }
}

TEST_F(CShellFolderTest, AFolderThatCannotBeBoundIsRefused) {
    // A plain file has a valid item list, so parsing succeeds and the refusal can only come from
    // binding it as a folder, which the constructor reports by throwing.
    std::wstring file = scratch.write(L"plain.txt", {'x'});
    P<CItemIDList> list = shellParsed(file);
    ASSERT_TRUE(list);
    try {
        CShellFolder folder(*list);
        ADD_FAILURE() << "bound a file";
    } catch (const CError& e) {
        EXPECT_EQ(wideText(e.getMessage()), L"Error binding to shell folder.");
    }
}

} // namespace
