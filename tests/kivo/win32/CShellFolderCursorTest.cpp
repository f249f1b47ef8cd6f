// Shell folder cursors over the running shell (the namespace root, the
// computer folder, scratch folders) and over a fake folder for orders and
// items Wine's shell never shows.
#include "kivo/win32/CShellFolderCursor.h"

#include "kivo/CError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/CURI.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/ComApartment.h"
#include "kivo/win32/FakeShellFolder.h"
#include "kivo/win32/ItemIDBytes.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::BoundFakeFolder;
using kivo::test::ComApartment;
using kivo::test::FakeItem;
using kivo::test::FakeShellFolder;
using kivo::test::ItemData;
using kivo::test::itemsOf;
using kivo::test::ScratchFolder;
using kivo::test::wideText;
using kivo::win32::CFileSystem;
using kivo::win32::CShellFolderCursor;

namespace {

// Takes URI text as it is written, unlike folderURIOf, which starts from a native path.
P<IURI> parsed(const std::wstring& text) {
    return P<IURI>(CURI::create(stringOf(text)));
}

std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toString()) : L"(null)";
}

// The added backslash becomes the final slash that marks a folder URI, so the path must come
// without a separator at its end.
P<IURI> folderURIOf(const std::wstring& path) {
    return toUri(stringOf(path + L"\\"));
}

// The URI is made on the first call and then shared by the tests. It leads to whichever fake is
// bound at the time, so a BoundFakeFolder must be alive before a cursor is created from it.
const P<IURI>& fakeFolderURI() {
    static P<IURI> uri = parsed(L"shellid:/6b69766f/");
    return uri;
}

// The names the cursor stands on, move by move, until it answers false.
std::vector<std::wstring> namesListed(IFileObjectCursor& cursor) {
    // A new cursor stands before its first item, so calling next() ahead of the first read skips
    // nothing. The cursor is used up afterwards, and a second listing needs a new one.
    std::vector<std::wstring> names;
    while (cursor.next())
        names.push_back(wideText(cursor.getName()));
    return names;
}

// Gives the bytes of the folder's single item below the desktop. The result is empty if the lookup
// fails or if the list is not exactly one item long, so callers that depend on it must check for
// that.
ItemData specialFolderId(int csidl) {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)))
        return {};
    std::vector<ItemData> items = itemsOf(list);
    // The items are taken out before the list is freed, since the list's memory is gone after the
    // next line.
    CoTaskMemFree(list);
    return items.size() == 1 ? items[0] : ItemData();
}

// The desktop's own items as the cursor must list them: those with any of
// its attributes, Computer first and Network second.
std::vector<std::wstring> expectedRootNames() {
    const ULONG asked = SFGAO_READONLY | SFGAO_HIDDEN | SFGAO_BROWSABLE | SFGAO_FILESYSANCESTOR | SFGAO_FOLDER |
                        SFGAO_FILESYSTEM;
    const ItemData computer = specialFolderId(CSIDL_DRIVES);
    const ItemData network = specialFolderId(CSIDL_NETWORK);
    // Slot 0 collects Computer and slot 1 Network, while the others keep the order in which the
    // shell enumerates them.
    std::vector<std::wstring> leading[2], rest;
    IShellFolder* desktop = nullptr;
    SHGetDesktopFolder(&desktop);
    IEnumIDList* items = nullptr;
    desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items);
    LPITEMIDLIST item = nullptr;
    // The enumerator can be null even when the call succeeded, for a folder with nothing to list.
    // The end is reported as S_FALSE, which is a success code, so the loop compares with S_OK;
    // SUCCEEDED would never end it.
    while (items && items->Next(1, &item, nullptr) == S_OK) {
        LPCITEMIDLIST child = item;
        // The variable is both input and output: it goes in as the question and comes back as the
        // answer, so it is set again for every item. The answer may carry bits that were not asked
        // for, hence the mask in the condition below.
        ULONG attributes = asked;
        STRRET name = {};
        LPWSTR text = nullptr;
        if (SUCCEEDED(desktop->GetAttributesOf(1, &child, &attributes)) && (attributes & asked) &&
            SUCCEEDED(desktop->GetDisplayNameOf(item, SHGDN_INFOLDER, &name)) &&
            SUCCEEDED(StrRetToStrW(&name, item, &text))) {
            // A child of the desktop is one item long, so its first entry is the whole id. Ids are
            // compared because display names change with the system's language.
            ItemData id = itemsOf(item)[0];
            (id == computer ? leading[0] : id == network ? leading[1] : rest).push_back(text);
            CoTaskMemFree(text);
        }
        // Freed on every pass, including those where the item was left out of the names.
        CoTaskMemFree(item);
    }
    if (items)
        items->Release();
    desktop->Release();
    std::vector<std::wstring> names = leading[0];
    names.insert(names.end(), leading[1].begin(), leading[1].end());
    names.insert(names.end(), rest.begin(), rest.end());
    return names;
}

class CShellFolderCursorTest : public ::testing::Test {
protected:
    ComApartment com;
    ScratchFolder scratch;
};

TEST_F(CShellFolderCursorTest, TheRootListsComputerFirst) {
    P<CShellFolderCursor> cursor = CShellFolderCursor::create(parsed(L"shellid:/").get());
    ASSERT_TRUE(cursor->next());
    // The first item is identified by its URI, independently of the name list that the second half
    // of the test builds.
    EXPECT_EQ(textOf(cursor->getURI()), textOf(CFileSystem::getSpecialFolderShellIdURI(CSIDL_DRIVES)));
    EXPECT_TRUE(cursor->isFolder());

    // The first cursor already stands on Computer, so listing from it would miss that name.
    P<CShellFolderCursor> fresh = CShellFolderCursor::create(parsed(L"shellid:/").get());
    std::vector<std::wstring> expected = expectedRootNames();
    // Without this check, two empty lists would compare equal and the test would pass without
    // having seen an item.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(namesListed(*fresh), expected);
}

TEST_F(CShellFolderCursorTest, ListsADiskFolderHiddenItemsToo) {
    std::wstring file = scratch.write(L"note.txt", {'a', 'b', 'c'});
    // Wine shows Unix dot-files as hidden.
    std::wstring hidden = scratch.write(L".secret", {'s'});
    ASSERT_TRUE(CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr));
    // The expectation comes from the disk, because a leading dot hides a file under Wine but not
    // by itself on Windows. The item must be listed in both cases.
    const bool hiddenOnDisk = (GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;

    // The folder is given with and without a final slash, and both forms must list the same three
    // items.
    for (const P<IURI>& folder : {folderURIOf(scratch.path()), toUri(stringOf(scratch.path()))}) {
        SCOPED_TRACE(textOf(folder));
        P<CShellFolderCursor> cursor = CShellFolderCursor::create(folder.get());
        std::vector<std::wstring> uris;
        while (cursor->next()) {
            std::wstring uri = textOf(cursor->getURI());
            uris.push_back(uri);
            if (uri == textOf(toUri(stringOf(file)))) {
                EXPECT_TRUE(cursor->isFile());
                EXPECT_EQ(cursor->getSize(), 3u);
            } else if (uri == textOf(toUri(stringOf(hidden)))) {
                EXPECT_EQ((cursor->getAttributes() & IFileObject::kHidden) != 0, hiddenOnDisk);
            } else if (uri == textOf(folderURIOf(scratch.file(L"sub")))) {
                EXPECT_TRUE(cursor->isFolder());
            }
        }
        // The shell promises no order for disk items, so both lists are sorted before they are
        // compared.
        std::sort(uris.begin(), uris.end());
        std::vector<std::wstring> expected = {textOf(toUri(stringOf(file))), textOf(toUri(stringOf(hidden))),
                                              textOf(folderURIOf(scratch.file(L"sub")))};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(uris, expected);
        // Once the end is reached, further moves must keep answering false and not start over or
        // fail.
        EXPECT_FALSE(cursor->next());
        EXPECT_FALSE(cursor->next());
    }
}

TEST_F(CShellFolderCursorTest, AnEmptyFolderHasNoFirstItem) {
    P<CShellFolderCursor> cursor = CShellFolderCursor::create(folderURIOf(scratch.path()).get());
    EXPECT_FALSE(cursor->next());
    EXPECT_FALSE(cursor->next());
    // With no first item the cursor stands on nothing, and its URI is null, just as for a file
    // object without an item.
    EXPECT_FALSE(cursor->getURI());
}

TEST_F(CShellFolderCursorTest, TheComputerFolderListsDrivesByTheirFileURIs) {
    P<CShellFolderCursor> cursor =
        CShellFolderCursor::create(CFileSystem::getSpecialFolderShellIdURI(CSIDL_DRIVES).get());
    // The loop runs through all entries and notes the drive when it comes, since its position and
    // its neighbours depend on the machine.
    bool sawC = false;
    while (cursor->next()) {
        if (textOf(cursor->getURI()) == L"file:///C:/") {
            sawC = true;
            EXPECT_TRUE(cursor->isFolder());
        }
    }
    EXPECT_TRUE(sawC);
}

TEST_F(CShellFolderCursorTest, SubFolderCursorsListTheCurrentFolder) {
    ASSERT_TRUE(CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr));
    std::wstring inner = scratch.write(L"sub\\inner.txt", {'i'});
    scratch.write(L"plain.txt", {'p'});
    P<CShellFolderCursor> cursor = CShellFolderCursor::create(folderURIOf(scratch.path()).get());

    // Before the first next() there is no current item to open, which is an error of state. It
    // differs from the binding error that a file causes further down.
    try {
        cursor->createSubFolderCursor();
        ADD_FAILURE() << "made a cursor before the first item";
    } catch (const CInvalidObjectStateError&) {
    }

    // The counts prove that both branches of the loop ran exactly once; otherwise a cursor that
    // listed nothing would pass without a single check.
    int folders = 0, files = 0;
    while (cursor->next()) {
        if (cursor->isFolder()) {
            ++folders;
            // The new cursor runs to its end while the outer one stands still, and the outer loop
            // then carries on from its own place.
            P<IFileObjectCursor> sub = cursor->createSubFolderCursor();
            ASSERT_TRUE(sub->next());
            EXPECT_EQ(textOf(sub->getURI()), textOf(toUri(stringOf(inner))));
            EXPECT_FALSE(sub->next());
        } else {
            ++files;
            try {
                cursor->createSubFolderCursor();
                ADD_FAILURE() << "made a cursor over a file";
            } catch (const CError& e) {
                EXPECT_EQ(wideText(e.getMessage()), L"Error binding to shell folder.");
            }
        }
    }
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(files, 1);
}

TEST_F(CShellFolderCursorTest, RefusesURIsOfOtherSchemes) {
    // The scheme is judged on creation, so the error is expected before any item is asked for.
    for (const wchar_t* text : {L"wmd:/storage/music/#device", L"http://example.com/folder/"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CShellFolderCursor::create(parsed(text).get()), CURITypeNotSupportedError);
    }
}

// Holds the order in which the fake hands out its items and the order in which the cursor must
// list them.
struct OrderCase {
    const char* title;
    std::vector<const wchar_t*> enumerated;
    std::vector<const wchar_t*> listed;
};

TEST_F(CShellFolderCursorTest, ComputerAndNetworkLeadWhereverTheShellPutsThem) {
    const ItemData computer = specialFolderId(CSIDL_DRIVES);
    const ItemData network = specialFolderId(CSIDL_NETWORK);
    ASSERT_FALSE(computer.empty());
    ASSERT_FALSE(network.empty());
    // Computer and Network get the ids that the running system uses for those folders. Any other
    // name serves as its own id, so "x" becomes the single byte 'x'.
    auto itemNamed = [&](const std::wstring& name) {
        ItemData id = name == L"Computer" ? computer : name == L"Network" ? network : ItemData(name.begin(), name.end());
        return FakeItem{id, SFGAO_FOLDER, name, name, L""};
    };
    // The first row enumerates x, Network, y, Computer and must list Computer, Network, x, y: the
    // two special items move to the front in a fixed order, and the rest keep theirs. The last row
    // shows that the rest are not sorted, as y stays before x.
    const OrderCase cases[] = {
        {"both, reversed", {L"x", L"Network", L"y", L"Computer"}, {L"Computer", L"Network", L"x", L"y"}},
        {"both, in order", {L"Computer", L"Network", L"x"}, {L"Computer", L"Network", L"x"}},
        {"without Network", {L"x", L"Computer", L"y"}, {L"Computer", L"x", L"y"}},
        {"Network alone", {L"x", L"y", L"Network"}, {L"Network", L"x", L"y"}},
        {"neither", {L"y", L"x"}, {L"y", L"x"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<FakeItem> items;
        for (const wchar_t* name : c.enumerated)
            items.push_back(itemNamed(name));
        FakeShellFolder fake(items);
        BoundFakeFolder bound(fake);
        {
            // The inner block ends the cursor's life before the references are counted; a living
            // cursor could still hold some.
            P<CShellFolderCursor> cursor = CShellFolderCursor::create(fakeFolderURI().get());
            EXPECT_EQ(namesListed(*cursor), std::vector<std::wstring>(c.listed.begin(), c.listed.end()));
        }
        // The count must be back at 0 while the binding still exists, so a reference that the
        // cursor failed to release would show here.
        EXPECT_EQ(fake.references(), 0u);
    }
}

TEST_F(CShellFolderCursorTest, SkipsItemsTheShellReportsNothingAbout) {
    // Items to skip stand at the start, in the middle and at the end: 'a' and 'f' have no
    // attributes, 'c' has no name and 'd' fails when it is read. The first move must therefore
    // pass over 'a', and the second over 'c' and 'd' together.
    FakeShellFolder fake({
        {{'a'}, 0, L"no attributes", L"a", L""},
        {{'b'}, SFGAO_FOLDER, L"readable", L"b", L""},
        {{'c'}, SFGAO_FOLDER, L"", L"", L""},
        {{'d'}, SFGAO_FOLDER, L"unreadable", L"d", L"", true},
        {{'e'}, SFGAO_HIDDEN, L"hidden", L"e", L""},
        {{'f'}, 0, L"no attributes either", L"f", L""},
    });
    BoundFakeFolder bound(fake);
    P<CShellFolderCursor> cursor = CShellFolderCursor::create(fakeFolderURI().get());
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(wideText(cursor->getName()), L"readable");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(wideText(cursor->getName()), L"hidden");
    EXPECT_EQ(cursor->getAttributes(), IFileObject::kHidden);
    // The first of these moves comes upon 'f', skips it and finds the end; the other two start
    // from the end.
    for (int move = 0; move < 3; ++move)
        EXPECT_FALSE(cursor->next());
}

TEST_F(CShellFolderCursorTest, AFolderWithoutItemsOrEnumeratorHasNoFirstItem) {
    // A folder may hand out an enumerator without items or no enumerator at all, and the cursor
    // must treat both as an empty folder, without an error.
    for (bool hasEnumerator : {true, false}) {
        SCOPED_TRACE(hasEnumerator);
        FakeShellFolder fake({}, hasEnumerator);
        BoundFakeFolder bound(fake);
        P<CShellFolderCursor> cursor = CShellFolderCursor::create(fakeFolderURI().get());
        EXPECT_FALSE(cursor->next());
        EXPECT_FALSE(cursor->next());
    }
}

} // namespace
