// The Windows file system's conversions between item-id lists, "shellid"
// URIs, native paths and shell icons, against the shell of the running
// system. Computer stands for the virtual folders: Wine gives Network a
// "::{GUID}" path.
#include "kivo/win32/CFileSystem.h"

#include "kivo/CError.h"
#include "kivo/CURI.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/IFileObject.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/win32/CDesktopFileObject.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/ComApartment.h"
#include "kivo/win32/ItemIDBytes.h"
#include "kivo/win32/ParseDisplayNameFunction.h"
#include "kivo/win32/ScratchFolder.h"
#include "kivo/win32/ShellIconSchemes.h"
#include "kivo/win32/ShellIdURI.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ComApartment;
using kivo::test::isShellIconURI;
using kivo::test::ItemData;
using kivo::test::itemsOf;
using kivo::test::ScratchFolder;
using kivo::test::wideText;
using kivo::win32::CFileSystem;
using kivo::win32::CItemIDList;

namespace {

P<IURI> parsed(const std::wstring& text) {
    return P<IURI>(CURI::create(stringOf(text)));
}

std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toString()) : L"(null)";
}

std::wstring fileURIText(const std::wstring& path) {
    return textOf(toUri(stringOf(path)));
}

// The shell hands these paths over without a trailing backslash, so a caller that wants the folder
// form appends one.
std::wstring folderPath(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The shell allocates the list and leaves freeing it to the caller, so it is released once its
// items have been read out. A folder that cannot be located gives an empty vector.
std::vector<ItemData> shellItemsOf(int csidl) {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)))
        return {};
    std::vector<ItemData> items = itemsOf(list);
    CoTaskMemFree(list);
    return items;
}

// Whether the shell names both lists one item. Their bytes carry each
// folder's last-write time, which tests running beside this one change in
// the temporary folder, so the bytes alone cannot tell.
bool sameShellItem(LPCITEMIDLIST a, LPCITEMIDLIST b) {
    IShellFolder* desktop = nullptr;
    if (!a || !b || FAILED(SHGetDesktopFolder(&desktop)))
        return false;
    // CompareIDs puts the order into the low 16 bits of a successful result, and 0 there means
    // equal. SUCCEEDED has to be tested as well, because those bits say nothing about order in a
    // failure code. The item counts must also agree, so lists of different depth do not pass as
    // one item.
    HRESULT order = desktop->CompareIDs(0, a, b);
    desktop->Release();
    return SUCCEEDED(order) && HRESULT_CODE(order) == 0 && itemsOf(a).size() == itemsOf(b).size();
}

// Lets the shell parse the path itself and compares the outcome, so the expected list does not
// come from CFileSystem. A path the shell cannot parse gives false, just as a different item does.
bool isShellsListOf(LPCITEMIDLIST list, const std::wstring& path) {
    LPITEMIDLIST shells = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &shells, 0, nullptr)))
        return false;
    bool same = sameShellItem(list, shells);
    CoTaskMemFree(shells);
    return same;
}

bool isShellsListOf(LPCITEMIDLIST list, int csidl) {
    LPITEMIDLIST shells = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &shells)))
        return false;
    bool same = sameShellItem(list, shells);
    CoTaskMemFree(shells);
    return same;
}

// The caller chooses the folder form, whatever the item is, so one path can be turned into two
// URIs that differ in that form alone.
P<IURI> shellIdURIOf(const std::wstring& path, bool isFolder) {
    P<CItemIDList> list = CFileSystem::itemIDListFromPath(stringOf(path));
    return win32::createShellIdURI(list.get(), isFolder);
}

// The type title and message of what the call raises.
template <class Call>
std::wstring raisedBy(Call call) {
    // Other exception types pass through and fail the running test. When nothing is thrown the
    // result is "(nothing)", which cannot equal an expected "type: message" text.
    try {
        call();
    } catch (const CException& e) {
        return wideText(e.getType()) + L": " + wideText(e.getMessage());
    }
    return L"(nothing)";
}

// Members are built in the order they are declared and destroyed in reverse, so com is there
// before scratch is made and until scratch is gone.
class CFileSystemShellTest : public ::testing::Test {
protected:
    ComApartment com;
    ScratchFolder scratch;
};

TEST_F(CFileSystemShellTest, TheShellRootsFileURIIsTheDesktopFolder) {
    std::wstring desktop = fileURIText(folderPath(CSIDL_DESKTOPDIRECTORY) + L"\\");
    // The scheme is given in both cases because it has to be recognised without regard to case.
    for (const wchar_t* root : {L"shellid:/", L"SHELLID:/"}) {
        SCOPED_TRACE(root);
        P<IURI> file = CFileSystem::toFileURI(parsed(root));
        EXPECT_EQ(textOf(file), desktop);
        EXPECT_TRUE(file->isFolder());
    }
}

TEST_F(CFileSystemShellTest, AShellItemsFileURIIsAFolderExactlyWhenItsShellIdURIIs) {
    std::wstring file = scratch.write(L"note.txt", {'x'});
    struct Case {
        std::wstring path;
        bool isFolder;
        std::wstring expected;
    };
    // The scratch folder appears twice with the same item ids. As a folder its URI ends with a
    // slash, otherwise it does not, so the form must come from the shellid URI and not from what
    // is on the disk.
    const Case cases[] = {
        {scratch.path(), true, fileURIText(scratch.path() + L"\\")},
        {scratch.path(), false, fileURIText(scratch.path())},
        {file, false, fileURIText(file)},
        {L"C:\\", true, L"file:///C:/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(textOf(shellIdURIOf(c.path, c.isFolder)));
        EXPECT_EQ(textOf(CFileSystem::toFileURI(shellIdURIOf(c.path, c.isFolder))), c.expected);
    }
}

TEST_F(CFileSystemShellTest, AFileURIIsItsOwnFileURI) {
    P<IURI> file = parsed(L"file:///C:/windows/");
    // Compares pointers: the very object passed in must come back, not an equal copy.
    EXPECT_EQ(CFileSystem::toFileURI(file).get(), file.get());
}

TEST_F(CFileSystemShellTest, ItemsWithoutPathAndOtherSchemesHaveNoFileURI) {
    P<IURI> computer = CFileSystem::getSpecialFolderShellIdURI(CSIDL_DRIVES);
    ASSERT_TRUE(computer);
    // The Computer folder is a valid shell item with a supported scheme, so the failure is a plain
    // Error about the missing path and not the scheme error used below.
    EXPECT_EQ(raisedBy([&] { CFileSystem::toFileURI(computer); }),
              L"Error: The ITEMIDLIST does not refer to a path.");

    // Takes the message of an error made with a null argument as the reference. The loop then
    // needs two checks: EXPECT_THROW for the type, and the text to show that a rejected URI gives
    // this same general message.
    std::wstring general = raisedBy([] { throw CURITypeNotSupportedError(nullptr); });
    for (const wchar_t* other : {L"http://host/x", L"relative/x", L"wpd:/a#b"}) {
        SCOPED_TRACE(other);
        EXPECT_THROW(CFileSystem::toFileURI(parsed(other)), CURITypeNotSupportedError);
        EXPECT_EQ(raisedBy([&] { CFileSystem::toFileURI(parsed(other)); }), general);
    }
    EXPECT_THROW(CFileSystem::toFileURI(nullptr), CURITypeNotSupportedError);
}

TEST_F(CFileSystemShellTest, PathsOfFoldersEndWithOneBackslash) {
    struct Case {
        std::wstring path;
        bool folder;
        std::wstring expected;
    };
    // The flag adds a backslash to the scratch path, but "C:\" comes out the same with either
    // value: it has its backslash already and must neither lose it nor get a second one.
    const Case cases[] = {
        {scratch.path(), false, scratch.path()},
        {scratch.path(), true, scratch.path() + L"\\"},
        {L"C:\\", true, L"C:\\"},
        {L"C:\\", false, L"C:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        P<CItemIDList> list = CFileSystem::itemIDListFromPath(stringOf(c.path));
        EXPECT_EQ(wideText(CFileSystem::itemIDListToPath(list.get(), c.folder)), c.expected);
        EXPECT_EQ(textOf(CFileSystem::itemIDListToFileURI(list.get(), c.folder)), fileURIText(c.expected));
    }
    // The null state names the shell root, as the empty list does.
    CItemIDList none;
    EXPECT_EQ(wideText(CFileSystem::itemIDListToPath(&none, true)), folderPath(CSIDL_DESKTOPDIRECTORY) + L"\\");
}

TEST_F(CFileSystemShellTest, SpecialFoldersAreTheShellsOwnLists) {
    // The desktop is the root of the shell's namespace, so its absolute list has no items and its
    // URI has nothing after the slash.
    P<CItemIDList> desktop = CFileSystem::getSpecialFolderIDList(CSIDL_DESKTOP);
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop->isEmpty());
    EXPECT_EQ(textOf(CFileSystem::getSpecialFolderShellIdURI(CSIDL_DESKTOP)), L"shellid:/");

    for (int csidl : {CSIDL_DRIVES, CSIDL_WINDOWS, CSIDL_PERSONAL}) {
        SCOPED_TRACE(csidl);
        P<CItemIDList> list = CFileSystem::getSpecialFolderIDList(csidl);
        ASSERT_TRUE(list);
        EXPECT_TRUE(isShellsListOf(list->getIDList(), csidl));
        P<IURI> uri = CFileSystem::getSpecialFolderShellIdURI(csidl);
        ASSERT_TRUE(uri);
        EXPECT_TRUE(uri->isFolder());
        // Parses the URI back into a list, which shows that the item ids survive the trip through
        // the text.
        EXPECT_TRUE(isShellsListOf(win32::parseShellIdURI(uri)->getIDList(), csidl));
    }
}

TEST_F(CFileSystemShellTest, ASpecialFolderTheShellCannotLocateIsNull) {
    // A folder that cannot be located is answered with null and not with an exception, so callers
    // have to test the result.
    EXPECT_FALSE(CFileSystem::getSpecialFolderIDList(0x7F));
    // Not "shellid:/": that would send the caller to the desktop.
    EXPECT_FALSE(CFileSystem::getSpecialFolderShellIdURI(0x7F));
}

TEST_F(CFileSystemShellTest, PathsParseIntoTheShellsAbsoluteLists) {
    struct Case {
        std::wstring path;
        std::wstring shellPath;
    };
    // The expected path is a field of its own because of the last case: a path with the "\\?\"
    // prefix must lead to the same list as the path without it.
    const Case cases[] = {
        {scratch.path(), scratch.path()},
        {L"C:\\", L"C:\\"},
        {L"\\\\?\\" + scratch.path(), scratch.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        P<CItemIDList> list = CFileSystem::itemIDListFromPath(stringOf(c.path));
        EXPECT_TRUE(isShellsListOf(list->getIDList(), c.shellPath));
        EXPECT_FALSE(itemsOf(list->getIDList()).empty());
    }
    // Counter-check: the list of "C:\" must not match another folder, or the matches above would
    // prove nothing.
    EXPECT_FALSE(isShellsListOf(CFileSystem::itemIDListFromPath(stringOf(L"C:\\"))->getIDList(), scratch.path()));
    std::wstring missing = scratch.file(L"missing");
    std::wstring message = raisedBy([&] { CFileSystem::itemIDListFromPath(stringOf(missing)); });
    // Ends at the minus sign, since a failed HRESULT is negative when written as a signed number.
    // The digits after it are left open.
    std::wstring expected = L"Error: Error obtaining ITEMIDLIST from path or name:" + missing + L" result:-";
    EXPECT_EQ(message.substr(0, expected.size()), expected);
}

// Records each name a shell folder parses, with the item ids of that folder.
struct ParsedName {
    std::vector<ItemData> folder;
    std::wstring name;
};

// Global because recordingParse is installed as a plain function pointer and has no object to keep
// its records in.
std::vector<ParsedName> gParsed;

// Takes the place of the shell folder's own parse call. It asks the folder through IPersistFolder2
// for its absolute list, then passes the name on, so the real result still reaches the caller. A
// folder that does not tell its list is recorded with no items.
HRESULT recordingParse(IShellFolder* folder, HWND owner, LPWSTR name, LPITEMIDLIST* list) {
    ParsedName parsedName{{}, name};
    IPersistFolder2* persist = nullptr;
    if (SUCCEEDED(folder->QueryInterface(IID_IPersistFolder2, reinterpret_cast<void**>(&persist)))) {
        LPITEMIDLIST current = nullptr;
        if (SUCCEEDED(persist->GetCurFolder(&current)) && current) {
            parsedName.folder = itemsOf(current);
            CoTaskMemFree(current);
        }
        persist->Release();
    }
    // Recorded before the parse is tried, so names that fail to parse count too.
    gParsed.push_back(parsedName);
    // A path that stands for the shell root itself.
    if (parsedName.name == L"C:\\kivo-shell-root") {
        *list = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(2));
        (*list)->mkid.cb = 0;
        // The two zero bytes are a terminator with no item before it, which is the empty list of
        // the shell root. They come from CoTaskMemAlloc because item-id lists are freed with the
        // COM allocator.
        return S_OK;
    }
    return folder->ParseDisplayName(owner, nullptr, name, nullptr, list, nullptr);
}

// Installs the recorder for one scope. The constructor empties the records that an earlier test
// may have left, and the destructor puts the former function back even when an ASSERT leaves the
// test early.
class RecordedParses {
public:
    RecordedParses() : m_saved(win32::parseDisplayNameFunction()) {
        gParsed.clear();
        win32::parseDisplayNameFunction() = &recordingParse;
    }
    ~RecordedParses() { win32::parseDisplayNameFunction() = m_saved; }

private:
    win32::ParseDisplayNameFunction m_saved;
};

TEST_F(CFileSystemShellTest, ADriveRootsIconIsAskedOfTheComputerFolderWithItsBackslash) {
    RecordedParses recorded;
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        gParsed.clear();
        EXPECT_TRUE(isShellIconURI(CFileSystem::getShellIconURI(parsed(L"file:///C:/"), open)));
        // An ASSERT, because the lines below index both records and must not run with fewer.
        ASSERT_EQ(gParsed.size(), 2u);
        EXPECT_EQ(gParsed[0].name, L"C:\\");
        EXPECT_EQ(gParsed[1].name, L"C:\\");
        // The first parse finds the item itself. The second is put to the folder that holds it,
        // and there the name must still be "C:\" with its backslash.
        EXPECT_EQ(gParsed[1].folder, shellItemsOf(CSIDL_DRIVES));
    }
}

TEST_F(CFileSystemShellTest, APathOfTheShellRootHasTheDesktopsIcon) {
    RecordedParses recorded;
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        gParsed.clear();
        P<IURI> icon = CFileSystem::getShellIconURI(parsed(L"file:///C:/kivo-shell-root"), open);
        EXPECT_TRUE(isShellIconURI(icon));
        P<IURI> desktopIcon = win32::CDesktopFileObject::create()->getIconURI(open);
        ASSERT_TRUE(icon && desktopIcon);
        // A handle URI names a new handle each time; the other kinds name the same icon.
        if (icon->hasScheme(String(L"winHandle")))
            EXPECT_TRUE(desktopIcon->hasScheme(String(L"winHandle")));
        else
            EXPECT_EQ(textOf(icon), textOf(desktopIcon));
        // A single parse, unlike the two for a drive root: after the empty list no containing
        // folder is asked.
        EXPECT_EQ(gParsed.size(), 1u);
    }
}

TEST_F(CFileSystemShellTest, DiskItemsHaveShellIcons) {
    std::wstring file = scratch.write(L"note.txt", {'x'});
    for (const std::wstring& uri : {fileURIText(file), fileURIText(scratch.path() + L"\\"), std::wstring(L"file:///C:/")}) {
        for (bool open : {false, true}) {
            SCOPED_TRACE(uri + (open ? L" open" : L""));
            EXPECT_TRUE(isShellIconURI(CFileSystem::getShellIconURI(parsed(uri), open)));
        }
    }
}

TEST_F(CFileSystemShellTest, AnItemTheShellCannotParseHasNoIcon) {
    // A missing file, a foreign scheme and a shellid that gives no item all end in null. toFileURI
    // throws for the http URI, whereas the icon lookup must stay quiet.
    for (const std::wstring& uri :
         {fileURIText(scratch.file(L"missing")), std::wstring(L"http://host/x"), std::wstring(L"shellid:/1f")}) {
        SCOPED_TRACE(uri);
        EXPECT_FALSE(CFileSystem::getShellIconURI(parsed(uri), false));
    }
    EXPECT_FALSE(CFileSystem::getShellIconURI(nullptr, true));
}

} // namespace
