// The hub's item-id list toolkit against the shell of the running system:
// folders are compared with what the Windows API itself reports.
#include "kivo/win32/CSystem.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/Cast.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/TestText.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/ItemIDBytes.h"
#include "kivo/win32/ScratchFolder.h"
#include "kivo/win32/ShellIdURI.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::asIDList;
using kivo::test::ItemData;
using kivo::test::itemIDListBytes;
using kivo::test::itemsOf;
using kivo::test::ScratchFolder;
using kivo::test::wideText;
using kivo::win32::IWin32System;

namespace {

// A list the test owns, from the task allocator.
struct OwnedList {
    OwnedList() = default;
    explicit OwnedList(LPITEMIDLIST l) : list(l) {}
    // CoTaskMemFree ignores null, so the result of a failed lookup can be wrapped without a check.
    ~OwnedList() { CoTaskMemFree(list); }
    // Two owners of one list would free it twice.
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    LPITEMIDLIST list = nullptr;
};

// Gives null on failure. Otherwise the caller owns the list, which is why the tests wrap it in
// OwnedList at once.
LPITEMIDLIST specialFolderList(int csidl) {
    LPITEMIDLIST list = nullptr;
    return SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) ? list : nullptr;
}

// Parses the path through the shell, so the file or folder has to exist already. Ownership and
// failure are as in specialFolderList.
LPITEMIDLIST pathList(const std::wstring& path) {
    LPITEMIDLIST list = nullptr;
    return SUCCEEDED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr)) ? list : nullptr;
}

std::wstring folderPath(int csidl) {
    // The zeroed buffer turns a failed lookup into an empty string.
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Works on its own copy and adds a backslash only where none is there, so "C:\" stays as it is.
std::wstring withBackslash(std::wstring path) {
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    return path;
}

// Asks the shell's allocator for the size of the block, which ties the memory to that allocator. 0
// stands for an allocator that could not be had.
size_t allocatedSize(void* memory) {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)))
        return 0;
    size_t size = allocator->GetSize(memory);
    allocator->Release();
    return size;
}

// COM promises one IUnknown pointer per object, whichever interface is asked, so two interface
// pointers belong to the same object exactly when these results are equal.
IUnknown* identityOf(void* object) {
    IUnknown* identity = nullptr;
    static_cast<IUnknown*>(object)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    // The reference is given back at once. The result serves for comparison only, while the caller
    // still holds the object.
    identity->Release();
    return identity;
}

// Gives the full parsing name of a child that is relative to folder.
std::wstring displayPathOf(IShellFolder* folder, LPCITEMIDLIST child) {
    STRRET name = {};
    if (FAILED(folder->GetDisplayNameOf(child, SHGDN_FORPARSING, &name)))
        return L"(no name)";
    wchar_t* text = nullptr;
    // A STRRET may hold the text inline, as an allocated string or as an offset into the item,
    // which is why child is passed again. The result is a task-allocator string and is freed
    // below.
    StrRetToStrW(&name, child, &text);
    std::wstring result = text ? text : L"";
    CoTaskMemFree(text);
    return result;
}

// Turns a null URI into a visible text, so an unexpected null shows up as a failed comparison and
// not as a crash.
std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toString()) : L"(null)";
}

// Holds the hub as owner and lends it out as a raw pointer. Lists wrapped in a test body are freed
// when that body ends, before TearDown drops the hub they are freed through.
class CSystemShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGlobalObjFactory::getFactory().cleanup();
        owner = getGlobalInstance<ISystem>();
        hub = cast<IWin32System>(owner.get());
        ASSERT_NE(hub, nullptr);
    }
    void TearDown() override {
        hub = nullptr;
        owner = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    // A list the hub handed out, freed through the hub.
    struct HubList {
        HubList(IWin32System* h, LPITEMIDLIST l) : hub(h), list(l) {}
        // The list may be null after a failed call, so this relies on freeShellMemory accepting
        // null.
        ~HubList() { hub->freeShellMemory(list); }
        IWin32System* hub;
        LPITEMIDLIST list;
    };

    P<ISystem> owner;
    IWin32System* hub = nullptr;
    // Destroyed with the fixture, after TearDown, so the files a test writes outlast its hub.
    ScratchFolder scratch;
};

TEST_F(CSystemShellTest, ShellMemoryComesFromTheTaskAllocator) {
    void* memory = hub->allocShellMemory(16);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(allocatedSize(memory), 16u);
    hub->freeShellMemory(memory);
    // Null has to be accepted, because HubList passes on whatever it was given.
    hub->freeShellMemory(nullptr);
}

TEST_F(CSystemShellTest, ClonesAreCopiesWithThreeBytesOfTerminator) {
    std::vector<uint8_t> empty = itemIDListBytes({});
    HubList emptyClone(hub, hub->cloneIDList(asIDList(empty)));
    ASSERT_NE(emptyClone.list, nullptr);
    // An empty list is just its two-byte zero terminator, and the clone has one byte more.
    EXPECT_EQ(allocatedSize(emptyClone.list), 3u);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(emptyClone.list);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);

    std::vector<uint8_t> two = itemIDListBytes({{0x1F, 0x50}, {0xE0, 0x4F, 0xD0}});
    HubList clone(hub, hub->cloneIDList(asIDList(two)));
    EXPECT_EQ(itemsOf(clone.list), itemsOf(asIDList(two)));
    // Each item has a two-byte length in front, so the source takes 4 + 5 + 2 = 11 bytes. Swapping
    // the two-byte terminator for three bytes gives 12.
    EXPECT_EQ(allocatedSize(clone.list), two.size() - 2 + 3);
}

// One input list with the two parts expected from it. An empty vector stands for a list without
// items, not for a null pointer.
struct SplitCase {
    const char* name;
    std::vector<ItemData> items;
    std::vector<ItemData> parent;
    std::vector<ItemData> last;
};

TEST_F(CSystemShellTest, SplitGivesAllButTheLastItemAndTheLastItem) {
    const SplitCase cases[] = {
        {"three items", {{1}, {2, 2}, {3, 3, 3}}, {{1}, {2, 2}}, {{3, 3, 3}}},
        {"one item", {{7, 7}}, {}, {{7, 7}}},
        {"empty", {}, {}, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = itemIDListBytes(c.items);
        LPITEMIDLIST lastList = nullptr;
        // The call fills lastList, so the wrapper for it can only be made on the next line. Both
        // wrappers exist before the first ASSERT and free the lists even if the test stops there.
        HubList parent(hub, hub->splitIDList(asIDList(bytes), &lastList));
        HubList last(hub, lastList);
        // Even the empty input gives two real, empty lists and no null.
        ASSERT_NE(parent.list, nullptr);
        ASSERT_NE(last.list, nullptr);
        EXPECT_EQ(itemsOf(parent.list), c.parent);
        EXPECT_EQ(itemsOf(last.list), c.last);

        // A caller without use for the last item passes null and must still get the same parent.
        HubList parentOnly(hub, hub->splitIDList(asIDList(bytes), nullptr));
        EXPECT_EQ(itemsOf(parentOnly.list), c.parent);
    }
}

TEST_F(CSystemShellTest, TheEmptyListBindsToTheDesktopFolderItself) {
    IShellFolder* desktop = hub->getDesktopShellFolder();
    ASSERT_NE(desktop, nullptr);
    std::vector<uint8_t> empty = itemIDListBytes({});
    // A null list has to mean the same as an empty one.
    for (LPCITEMIDLIST list : {asIDList(empty), static_cast<LPCITEMIDLIST>(nullptr)}) {
        void* bound = hub->bindToObject(list, IID_IShellFolder);
        ASSERT_NE(bound, nullptr);
        // Interface pointers of one object may differ, so the identities are compared.
        EXPECT_EQ(identityOf(bound), identityOf(desktop));
        // Each binding hands over a reference of its own that the caller releases.
        static_cast<IShellFolder*>(bound)->Release();
    }
    desktop->Release();
}

TEST_F(CSystemShellTest, BindsAFolderAndTheParentOfAnItem) {
    std::wstring windowsPath = folderPath(CSIDL_WINDOWS);
    OwnedList windows(pathList(windowsPath));
    ASSERT_NE(windows.list, nullptr);

    // The hub returns a void pointer that already is the requested interface, so the cast must
    // name the same interface as the IID.
    IShellFolder* folder = static_cast<IShellFolder*>(hub->bindToObject(windows.list, IID_IShellFolder));
    ASSERT_NE(folder, nullptr);
    folder->Release();

    LPITEMIDLIST lastList = nullptr;
    // Splits the binding in two: the folder that contains the item, and a list with the item
    // alone, relative to that folder.
    IShellFolder* parent = static_cast<IShellFolder*>(hub->bindToParent(windows.list, IID_IShellFolder, &lastList));
    HubList last(hub, lastList);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(last.list, nullptr);
    // The pair fits together only if the parent names the child with the full path the test
    // started from.
    EXPECT_EQ(displayPathOf(parent, last.list), windowsPath);
    parent->Release();
}

TEST_F(CSystemShellTest, FailedBindingsGiveNullAndKeepNoLastItem) {
    std::wstring file = scratch.write(L"plain.txt", {'x'});
    OwnedList item(pathList(file));
    ASSERT_NE(item.list, nullptr);

    // Starts as a non-null pointer that is never followed, so the null checked below must have
    // been written by the failing call.
    LPITEMIDLIST last = reinterpret_cast<LPITEMIDLIST>(&item);
    // The list is valid, but a folder does not offer IShellLinkW, so it is the binding that fails.
    EXPECT_EQ(hub->bindToParent(item.list, IID_IShellLinkW, &last), nullptr);
    EXPECT_EQ(last, nullptr);
    // A plain text file has no link object to give either.
    EXPECT_EQ(hub->getUIObjectOf(item.list, IID_IShellLinkW, nullptr), nullptr);
}

TEST_F(CSystemShellTest, GivesTheUIObjectsOfAnItem) {
    std::wstring file = scratch.write(L"plain.txt", {'x'});
    OwnedList item(pathList(file));
    ASSERT_NE(item.list, nullptr);
    // The icon extractor is an object the shell offers for ordinary files, which makes this the
    // counterpart to the failing IShellLinkW request.
    IExtractIconW* icon = static_cast<IExtractIconW*>(hub->getUIObjectOf(item.list, IID_IExtractIconW, nullptr));
    ASSERT_NE(icon, nullptr);
    icon->Release();
}

TEST_F(CSystemShellTest, AnItemThatIsNoLinkResolvesToACopyOnlyWhenAsked) {
    std::wstring file = scratch.write(L"plain.txt", {'x'});
    OwnedList item(pathList(file));
    ASSERT_NE(item.list, nullptr);

    HubList copy(hub, hub->resolveShellLink(item.list, true));
    ASSERT_NE(copy.list, nullptr);
    // The result must be a separate block, since item and copy each free their own list.
    EXPECT_NE(copy.list, item.list);
    EXPECT_EQ(itemsOf(copy.list), itemsOf(item.list));

    // With the flag off, null tells the caller that the item was no link.
    EXPECT_EQ(hub->resolveShellLink(item.list, false), nullptr);
}

TEST_F(CSystemShellTest, PathsOfFoldersEndWithABackslashAndOfFilesDoNot) {
    std::wstring windowsPath = folderPath(CSIDL_WINDOWS);
    std::wstring file = scratch.write(L"plain.txt", {'x'});
    OwnedList windows(pathList(windowsPath));
    OwnedList item(pathList(file));
    // Reaches the same folder by its number instead of its path. Both lists must lead to the same
    // text.
    OwnedList windowsByCsidl(specialFolderList(CSIDL_WINDOWS));
    ASSERT_NE(windows.list, nullptr);
    ASSERT_NE(item.list, nullptr);
    ASSERT_NE(windowsByCsidl.list, nullptr);

    // None of these items is a link, so resolving must change nothing.
    for (bool resolveLinks : {false, true}) {
        SCOPED_TRACE(resolveLinks);
        EXPECT_EQ(wideText(hub->getPathFromIDList(windows.list, resolveLinks)), withBackslash(windowsPath));
        EXPECT_EQ(wideText(hub->getPathFromIDList(windowsByCsidl.list, resolveLinks)), withBackslash(windowsPath));
        EXPECT_EQ(wideText(hub->getPathFromIDList(item.list, resolveLinks)), file);
        // The URI is expected to be the one made from the path with its backslash, so folders and
        // files stay distinct there too.
        EXPECT_EQ(textOf(hub->getURIFromIDList(windows.list, resolveLinks)),
                  textOf(toUri(String(withBackslash(windowsPath).c_str()))));
        EXPECT_EQ(textOf(hub->getURIFromIDList(item.list, resolveLinks)), textOf(toUri(String(file.c_str()))));
    }
}

// Wine names the printers folder by a "::{CLSID}" path, which names no file.
TEST_F(CSystemShellTest, VirtualFoldersHaveNoPathAndNoURI) {
    for (int csidl : {CSIDL_DRIVES, CSIDL_PRINTERS}) {
        SCOPED_TRACE(csidl);
        OwnedList folder(specialFolderList(csidl));
        ASSERT_NE(folder.list, nullptr);
        // The missing path is a null String, while the missing URI below is a null pointer.
        EXPECT_TRUE(hub->getPathFromIDList(folder.list, false)->isNull());
        EXPECT_TRUE(hub->getPathFromIDList(folder.list, true)->isNull());
        EXPECT_FALSE(hub->getURIFromIDList(folder.list, false));
    }
}

TEST_F(CSystemShellTest, SpecialFoldersOnDiskAreFileFolderURIs) {
    for (int csidl : {CSIDL_WINDOWS, CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_APPDATA}) {
        SCOPED_TRACE(csidl);
        P<IURI> uri = hub->getSpecialFolderURI(csidl);
        ASSERT_TRUE(uri);
        EXPECT_TRUE(uri->hasScheme(String(L"file")));
        EXPECT_TRUE(uri->isFolder());
        // The expected URI is built from the folder path that Windows reports, with the closing
        // backslash added.
        EXPECT_EQ(textOf(uri), textOf(toUri(String(withBackslash(folderPath(csidl)).c_str()))));
    }
}

TEST_F(CSystemShellTest, VirtualSpecialFoldersAreShellIdURIs) {
    for (int csidl : {CSIDL_DRIVES, CSIDL_PRINTERS}) {
        SCOPED_TRACE(csidl);
        P<IURI> uri = hub->getSpecialFolderURI(csidl);
        ASSERT_TRUE(uri);
        EXPECT_TRUE(uri->hasScheme(String(L"shellid")));
        // The hub must name a virtual folder exactly as CFileSystem does, since it has no path to
        // compare with.
        EXPECT_EQ(textOf(uri), textOf(win32::CFileSystem::getSpecialFolderShellIdURI(csidl)));
    }
    // A number that leads to no folder gives a null URI and not a shellid one.
    EXPECT_FALSE(hub->getSpecialFolderURI(0x7F));
}

// A shell link made with the shell's own link object.
class CSystemShellLinkTest : public CSystemShellTest {
protected:
    void SetUp() override {
        CSystemShellTest::SetUp();
        // S_FALSE, for a thread where COM is already running, counts as success too and needs its
        // own CoUninitialize. A failed call must not be balanced, so the outcome is kept.
        comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    void TearDown() override {
        if (comReady)
            CoUninitialize();
        CSystemShellTest::TearDown();
    }

    // False when the link object cannot be made or saved.
    bool makeLink(const std::wstring& linkPath, const std::wstring& targetPath) {
        IShellLinkW* link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link))))
            return false;
        IPersistFile* file = nullptr;
        // The chain stops at the first failure, so file is still null if SetPath or QueryInterface
        // failed, hence the check before its Release.
        bool saved = SUCCEEDED(link->SetPath(targetPath.c_str())) &&
                     SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                     SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
        if (file)
            file->Release();
        link->Release();
        return saved;
    }

    bool comReady = false;
};

TEST_F(CSystemShellLinkTest, ALinkResolvesToItsTarget) {
    ASSERT_TRUE(comReady);
    std::wstring target = scratch.write(L"target.txt", {'t'});
    std::wstring linkPath = scratch.file(L"shortcut.lnk");
    ASSERT_TRUE(makeLink(linkPath, target));
    // The shell can parse the path only now that makeLink has saved the file.
    OwnedList link(pathList(linkPath));
    ASSERT_NE(link.list, nullptr);

    // The flag matters for items that are no links. A real link must lead to its target either
    // way.
    for (bool copyWhenNoLink : {false, true}) {
        HubList resolved(hub, hub->resolveShellLink(link.list, copyWhenNoLink));
        ASSERT_NE(resolved.list, nullptr);
        wchar_t path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetPathFromIDListW(resolved.list, path));
        EXPECT_EQ(std::wstring(path), target);
    }
    // With resolving on, the path is the target's. With it off, the link file is named like any
    // other file.
    EXPECT_EQ(wideText(hub->getPathFromIDList(link.list, true)), target);
    EXPECT_EQ(wideText(hub->getPathFromIDList(link.list, false)), linkPath);
}

} // namespace
