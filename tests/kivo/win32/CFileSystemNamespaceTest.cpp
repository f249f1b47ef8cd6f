// The Windows file system's view of the shell namespace: its root, the trace
// from the root down to an item, the objects and listings it hands out for
// "file" and "shellid" URIs, and its own icon.
#include "kivo/win32/CFileSystem.h"

#include "kivo/Base64.h"
#include "kivo/CError.h"
#include "kivo/CURI.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/IPathes.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/NextString.h"
#include "kivo/StdWString.h"
#include "kivo/Cast.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/FileSystemIconPixels.h"
#include "kivo/win32/ShellIdURI.h"

#include "kivo/TestText.h"
#include "kivo/win32/ComApartment.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ComApartment;
using kivo::test::ScratchFolder;
using kivo::test::wideText;
using kivo::win32::CFileSystem;

namespace {

P<IURI> parsed(const std::wstring& text) {
    return CURI::create(stringOf(text));
}

std::wstring textOf(const IURI* uri) {
    return wideText(uri->toString());
}

// Drains the enumeration, so each one can be turned into texts only once.
std::vector<std::wstring> textsOf(const P<IConstEnum>& items) {
    std::vector<std::wstring> texts;
    while (items->hasMore())
        texts.push_back(textOf(cast<IURI>(items->next().get(), true)));
    return texts;
}

class CFileSystemNamespaceTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The COM apartment therefore exists
    // before the file system is created and is still there when it is released.
    ComApartment apartment;
    ScratchFolder folder;
    P<CFileSystem> fileSystem = CFileSystem::create();
};

TEST_F(CFileSystemNamespaceTest, TheRootIsItsOwnTrace) {
    EXPECT_EQ(textsOf(fileSystem->createTraceFromRootEnum(parsed(L"shellid:/"))),
              std::vector<std::wstring>{L"shellid:/"});
}

TEST_F(CFileSystemNamespaceTest, TheTraceOfADiskFileRunsThroughComputerAndEveryFolder) {
    CreateDirectoryW(folder.file(L"kt").c_str(), nullptr);
    folder.write(L"kt\\a b#.txt", {1});
    P<IURI> file = nativePathToUri(stringOf(folder.file(L"kt\\a b#.txt")));

    // Index 0 is the shell root and index 1 the Computer folder. The disk path starts at index 2.
    std::vector<std::wstring> expected = {L"shellid:/", textOf(CFileSystem::getSpecialFolderShellIdURI(CSIDL_DRIVES))};
    // Every folder from the drive root down, then the file itself in folder form.
    std::wstring path = folder.file(L"kt\\a b#.txt");
    // Each backslash ends one folder, and end + 1 keeps it so that the URI gets its final slash.
    // C:\t\kt\a b#.txt gives C:\, then C:\t\, then C:\t\kt\.
    for (size_t end = path.find(L'\\'); end != std::wstring::npos; end = path.find(L'\\', end + 1))
        expected.push_back(textOf(nativePathToUri(stringOf(path.substr(0, end + 1)))));
    expected.push_back(textOf(file) + L"/");

    std::vector<std::wstring> trace = textsOf(fileSystem->createTraceFromRootEnum(file));
    EXPECT_EQ(trace, expected);
    // Stops the test before trace[2] could reach past the end. The check after it also requires
    // the scratch folder to lie on drive C:.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[2], L"file:///C:/");
    EXPECT_NE(trace.back().find(L"/kt/a%20b%23.txt/"), std::wstring::npos);
}

TEST_F(CFileSystemNamespaceTest, ForeignURIsHaveNoTrace) {
    for (const wchar_t* text : {L"wmd:/x", L"relative/path"})
        EXPECT_THROW(fileSystem->createTraceFromRootEnum(parsed(text)), CURITypeNotSupportedError) << text;
}

TEST_F(CFileSystemNamespaceTest, FileURIsGiveDiskObjectsAndTheRootTheDesktop) {
    folder.write(L"one.txt", {1, 2, 3});
    P<IFileObject> file = fileSystem->createFileObject(nativePathToUri(stringOf(folder.file(L"one.txt"))));
    EXPECT_TRUE(file->isFile());
    EXPECT_EQ(file->getSize(), 3);

    P<IFileObject> desktop = fileSystem->createFileObject(parsed(L"shellid:/"));
    EXPECT_EQ(desktop->getType(), 1);
    EXPECT_EQ(textOf(desktop->getURI()), L"shellid:/");

    // Any other scheme goes to the "shellid" reader, which refuses it.
    EXPECT_THROW(fileSystem->createFileObject(parsed(L"wmd:/x")), CURITypeNotSupportedError);
}

TEST_F(CFileSystemNamespaceTest, ShellIdURIsBelowTheRootGiveShellItems) {
    P<IURI> computer = CFileSystem::getSpecialFolderShellIdURI(CSIDL_DRIVES);
    P<IFileObject> item = fileSystem->createFileObject(computer);
    EXPECT_TRUE(item->isFolder());
    EXPECT_EQ(textOf(item->getURI()), textOf(computer));
    // Computer is a shell item without a file behind it, and -1 stands for having no size, which
    // keeps it apart from an empty file's 0.
    EXPECT_EQ(item->getSize(), -1);

    // A disk file named by its item-id list answers with its "file" URI.
    std::wstring path = folder.write(L"named.txt", {1, 2});
    // The last argument is false for this file; the listing test further down passes true for a
    // folder.
    P<IURI> shellId = win32::createShellIdURI(CFileSystem::itemIDListFromPath(stringOf(path)).get(), false);
    P<IFileObject> file = fileSystem->createFileObject(shellId);
    EXPECT_TRUE(file->isFile());
    EXPECT_EQ(textOf(file->getURI()), textOf(nativePathToUri(stringOf(path))));
    EXPECT_EQ(file->getSize(), 2);
}

TEST_F(CFileSystemNamespaceTest, VirtualListingsListTheShellsItems) {
    P<IFileObjectCursor> root = fileSystem->createVirtualFolderContentsCursor(parsed(L"shellid:/"));
    // Only the first item is checked, since what else the desktop shows depends on the machine.
    ASSERT_TRUE(root->next());
    EXPECT_EQ(textOf(root->getURI()), textOf(CFileSystem::getSpecialFolderShellIdURI(CSIDL_DRIVES)));

    folder.write(L"shown.txt", {1});
    P<IFileObjectCursor> disk =
        fileSystem->createVirtualFolderContentsCursor(nativePathToUri(stringOf(folder.path() + L"\\")));
    ASSERT_TRUE(disk->next());
    EXPECT_EQ(textOf(disk->getURI()), textOf(nativePathToUri(stringOf(folder.file(L"shown.txt")))));
    // The scratch folder holds just this one file, so a second item would mean that something
    // foreign was listed.
    EXPECT_FALSE(disk->next());

    EXPECT_THROW(fileSystem->createVirtualFolderContentsCursor(parsed(L"wmd:/x/")), CURITypeNotSupportedError);
}

TEST_F(CFileSystemNamespaceTest, FolderListingsTakeShellIdFoldersThroughTheirPaths) {
    folder.write(L"listed.txt", {1});
    P<IURI> here = nativePathToUri(stringOf(folder.path() + L"\\"));
    // The shellid form of the same folder lists the same items.
    P<IURI> shellId = win32::createShellIdURI(
        CFileSystem::itemIDListFromPath(stringOf(folder.path())).get(), true);
    // Both forms must give the same plain names; the message tells which of the two failed.
    for (const P<IURI>& uri : {here, shellId}) {
        P<IFileObjectCursor> cursor = fileSystem->createFolderContentsCursor(uri, String(L"*"));
        std::vector<std::wstring> names;
        while (cursor->next())
            names.push_back(wideText(cursor->getName()));
        EXPECT_EQ(names, std::vector<std::wstring>{L"listed.txt"}) << textOf(uri);
    }
    EXPECT_THROW(fileSystem->createFolderContentsCursor(parsed(L"wmd:/x/"), String(L"*")), CURITypeNotSupportedError);
}

TEST_F(CFileSystemNamespaceTest, ItsIconIsTheEmbeddedTableInBlueGreenRedOrder) {
    P<IURI> icon = fileSystem->getIconURI();
    ASSERT_TRUE(icon->hasScheme(String(L"embeddedresourceicon")));
    std::string text;
    // The path of the icon URI is Base64 text, which is pure ASCII, so narrowing each character to
    // char loses nothing.
    for (wchar_t c : wideText(icon->getPath()))
        text.push_back(static_cast<char>(c));
    P<IMemoryBlock> payload = decodeBase64(text.data(), static_cast<int32_t>(text.size()), nullptr);
    // The payload starts with two 32-bit numbers, width and height, and goes on with 16 rows of 16
    // pixels at 4 bytes each: 8 + 16 * 64 = 1032 bytes.
    ASSERT_EQ(payload->getSize(), 8 + 16 * 64);
    const uint8_t* bytes = static_cast<const uint8_t*>(payload->getData());
    int32_t size[2] = {};
    // Copied out instead of read through an int32_t pointer, which would need aligned data and
    // break the aliasing rules.
    std::memcpy(size, bytes, 8);
    EXPECT_EQ(size[0], 16);
    EXPECT_EQ(size[1], 16);
    const uint8_t* table = win32::kFileSystemIconPixels;
    // Covers 16 * 16 = 256 pixels. Bytes 0 and 2 trade places between table and payload, while
    // green and alpha keep theirs. ASSERT ends the loop at the first wrong pixel, and the index in
    // the message locates it.
    for (int i = 0; i < 256; ++i) {
        const uint8_t* pixel = bytes + 8 + i * 4;
        ASSERT_EQ(pixel[0], table[i * 4 + 2]) << i;
        ASSERT_EQ(pixel[1], table[i * 4 + 1]) << i;
        ASSERT_EQ(pixel[2], table[i * 4]) << i;
        ASSERT_EQ(pixel[3], table[i * 4 + 3]) << i;
    }
    // The lower half is opaque; the upper half has transparent pixels around its shapes.
    EXPECT_EQ(table[8 * 64 + 3], 255);
    // Byte 3 is the alpha of the very first pixel. The index above, 8 * 64 + 3 = 515, is the alpha
    // of the first pixel in row 8, where the lower half begins.
    EXPECT_EQ(table[3], 0);
}

} // namespace

namespace {

// The counterpart of textsOf() for enumerations that hold strings instead of URIs. It uses up the
// enumeration in the same way.
std::vector<std::wstring> stringsOf(const P<IConstEnum>& items) {
    std::vector<std::wstring> texts;
    while (items->hasMore())
        texts.push_back(wideText(String(nextString(items))));
    return texts;
}

TEST_F(CFileSystemNamespaceTest, ServesFileAndShellIdURIsInAnyCase) {
    // The scheme decides, whatever its case. A relative URI has none and is therefore not served.
    struct Case {
        const wchar_t* uri;
        bool supported;
    } cases[] = {
        {L"file:///C:/x", true}, {L"FILE:///C:/x", true}, {L"shellid:/", true},
        {L"ShellId:/1f50", true}, {L"wmd:/x", false},     {L"relative/path", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileSystem->supportsURI(parsed(c.uri)), c.supported) << c.uri;
}

TEST_F(CFileSystemNamespaceTest, VolumeIdsListEveryDiskVolumeForFileURIsOnly) {
    std::vector<std::wstring> expected;
    wchar_t name[MAX_PATH] = {};
    HANDLE search = FindFirstVolumeW(name, MAX_PATH);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstVolumeW has already put the first volume into name, so the body runs before the
    // next one is fetched. The lists are compared unsorted, so the ids must come in the order
    // Windows reports them.
    do
        expected.push_back(std::wstring(L"osfs:") + name);
    while (FindNextVolumeW(search, name, MAX_PATH));
    FindVolumeClose(search);

    // A null scheme means no restriction, and it gives the same list as asking for "file".
    EXPECT_EQ(stringsOf(fileSystem->getVolumeIDEnum(String(nullptr))), expected);
    EXPECT_EQ(stringsOf(fileSystem->getVolumeIDEnum(String(L"file"))), expected);
    // Each id names a volume the file system hands out again.
    for (const std::wstring& id : expected)
        EXPECT_EQ(wideText(fileSystem->getVolume(stringOf(id))->getId()), id);
}

TEST_F(CFileSystemNamespaceTest, TheVolumeOfAnItemIsTheVolumeOfItsMountPath) {
    P<IURI> here = nativePathToUri(stringOf(folder.path() + L"\\"));
    wchar_t volumeName[MAX_PATH] = {};
    // The id is built on the volume's unique name and not on the drive letter, so the expected
    // value has to be asked from Windows. This takes the scratch folder to be on C:.
    ASSERT_TRUE(GetVolumeNameForVolumeMountPointW(L"C:\\", volumeName, MAX_PATH));
    EXPECT_EQ(wideText(fileSystem->getVolumeFromURI(here)->getId()), std::wstring(L"osfs:") + volumeName);
    // Free space changes while the test runs, so only a value above zero can be expected.
    EXPECT_GT(fileSystem->getAvailableSpaceInFolder(here), 0u);
    // The shell root is the desktop folder, on C: too.
    EXPECT_EQ(wideText(fileSystem->getVolumeFromURI(parsed(L"shellid:/"))->getId()), std::wstring(L"osfs:") + volumeName);
}

TEST_F(CFileSystemNamespaceTest, UNCPathsWithoutAMountPathNameTheirServerAndShare) {
    // Wine finds no mount path for a UNC path, so the path itself tells.
    EXPECT_EQ(wideText(fileSystem->getVolumeFromURI(parsed(L"file://server/share/dir/x.txt"))->getId()),
              L"osfs:\\\\server\\share\\");
    // Without a share the id stops after the server, still closed by a backslash. In the case
    // above, dir and x.txt are dropped because only server and share name the volume.
    EXPECT_EQ(wideText(fileSystem->getVolumeFromURI(parsed(L"file://server/"))->getId()), L"osfs:\\\\server\\");
    EXPECT_THROW(fileSystem->getVolumeFromURI(parsed(L"wmd:/x")), CURITypeNotSupportedError);
    // The scheme is served here, but Computer lies on no volume, so the call fails with a general
    // error and not because of the type of the URI.
    EXPECT_THROW(fileSystem->getVolumeFromURI(CFileSystem::getSpecialFolderShellIdURI(CSIDL_DRIVES)), CError);
}

} // namespace
