// Shell items over the running shell (a scratch folder, the computer folder)
// and over a fake folder for the items Wine's shell never reports.
#include "kivo/win32/CShellFileObject.h"

#include "kivo/CError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/CReadOnlyError.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CFileSystemFileObject.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/CShellFolder.h"
#include "kivo/win32/ComApartment.h"
#include "kivo/win32/FakeShellFolder.h"
#include "kivo/win32/ItemIDBytes.h"
#include "kivo/win32/ScratchFolder.h"
#include "kivo/win32/ShellIconSchemes.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::asIDList;
using kivo::test::BoundFakeFolder;
using kivo::test::ComApartment;
using kivo::test::FakeItem;
using kivo::test::FakeShellFolder;
using kivo::test::isShellIconURI;
using kivo::test::ItemData;
using kivo::test::itemIDListBytes;
using kivo::test::ScratchFolder;
using kivo::test::wideText;
using kivo::win32::CFileSystem;
using kivo::win32::CFileSystemFileObject;
using kivo::win32::CItemIDList;
using kivo::win32::CShellFileObject;
using kivo::win32::CShellFolder;

namespace {

// One ItemData holds the bytes of one item, so listOf({{'v'}}) is a child list of a single
// one-byte item, and the same helper builds the list that leads to the fake folder.
CItemIDList listOf(const std::vector<ItemData>& items) {
    std::vector<uint8_t> bytes = itemIDListBytes(items);
    return CItemIDList(asIDList(bytes), true);
}

// A missing URI turns into text that no expected URI equals, so a comparison fails with a readable
// message where a dereference would crash the test run.
std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toString()) : L"(null)";
}

// The expected text takes the same path-to-URI conversion as other native paths, so scratch paths
// with unusual characters need no escaping by hand here.
std::wstring fileURIText(const std::wstring& path) {
    return textOf(toUri(stringOf(path)));
}

// The message of the CReadOnlyError the call raises.
std::wstring readOnlyRefusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const CReadOnlyError& e) {
        return wideText(e.getMessage());
    }
    // Reached when the call returns normally; the text matches no expected message, so a missing
    // refusal fails the comparison. Exceptions of other types are not caught here and fail the
    // test on their own.
    return L"(not refused)";
}

// The path must be one that can be turned into an item list, because the result is dereferenced at
// once.
P<CShellFolder> shellFolderOf(const std::wstring& path) {
    return CShellFolder::create(*CFileSystem::itemIDListFromPath(stringOf(path)));
}

// Answers null when the system has no list for the folder, so callers assert on the result before
// they use it.
P<CShellFolder> specialShellFolder(int csidl) {
    P<CItemIDList> list = CFileSystem::getSpecialFolderIDList(csidl);
    return list ? CShellFolder::create(*list) : nullptr;
}

class CShellFileObjectTest : public ::testing::Test {
protected:
    // Declared before the scratch folder, so it is constructed first and destroyed last. Both
    // members also outlive the locals of a test body, which means shell objects held there are
    // released while the apartment still exists.
    ComApartment com;
    ScratchFolder scratch;
};

// One row of the table: the item goes into the fake folder, and the fields after it are what the
// file object must report once it points at that item.
struct FakeCase {
    const char* title;
    FakeItem item;
    // The expected return value of setItem, which tells whether the item has at least one of the
    // asked attributes. It is not a success flag.
    bool answer;
    int32_t type;
    bool mightContainFolders;
    // Expected true just for an item that is both a folder and a file-system ancestor; either
    // attribute alone gives false.
    bool mightContainNonVirtualItems;
    uint32_t attributes;
    const wchar_t* name;
    const wchar_t* uri;
};

TEST_F(CShellFileObjectTest, TakesKindAttributesNameAndURIFromTheAskedAttributes) {
    // The id byte shows up in hexadecimal as the last URI segment, so 'b' gives 62, and folders
    // get a final slash, so 'v' gives 76/. SFGAO_BROWSABLE outweighs SFGAO_FOLDER: the first row
    // is a file and its URI has no final slash.
    const FakeCase cases[] = {
        {"browsable folder", {{'b'}, SFGAO_FOLDER | SFGAO_BROWSABLE, L"Bundle", L"bundle", L""},
         true, IFileObject::kFile, false, false, 0, L"Bundle", L"shellid:/6b69766f/62"},
        {"virtual folder", {{'v'}, SFGAO_FOLDER, L"Virtual", L"virtual", L""},
         true, IFileObject::kFolder, true, false, 0, L"Virtual", L"shellid:/6b69766f/76/"},
        {"file-system ancestor", {{'a'}, SFGAO_FOLDER | SFGAO_FILESYSANCESTOR, L"Ancestor", L"ancestor", L""},
         true, IFileObject::kFolder, true, true, 0, L"Ancestor", L"shellid:/6b69766f/61/"},
        {"ancestor that is no folder", {{'n'}, SFGAO_FILESYSANCESTOR, L"Leaf", L"leaf", L""},
         true, IFileObject::kFile, false, false, 0, L"Leaf", L"shellid:/6b69766f/6e"},
        {"hidden read-only", {{'h'}, SFGAO_HIDDEN | SFGAO_READONLY, L"Secret", L"secret", L""},
         true, IFileObject::kFile, false, false, IFileObject::kHidden | IFileObject::kReadOnly, L"Secret",
         L"shellid:/6b69766f/68"},
        // The fake adds bits outside the mask, as Wine does: they do not count.
        {"none of the asked attributes", {{'z'}, 0, L"Nothing", L"nothing", L""},
         false, IFileObject::kFile, false, false, 0, L"Nothing", L"shellid:/6b69766f/7a"},
        {"no in-folder name", {{'p'}, SFGAO_READONLY, L"", L"parsing-name", L""},
         true, IFileObject::kFile, false, false, IFileObject::kReadOnly, L"parsing-name", L"shellid:/6b69766f/70"},
    };
    std::vector<FakeItem> items;
    for (const FakeCase& c : cases)
        items.push_back(c.item);
    // Locals are destroyed in reverse order, so the fake, which lives on the stack, outlasts the
    // binding and the folder reached through it. Keep this order of declarations.
    FakeShellFolder fake(items);
    BoundFakeFolder bound(fake);
    // The folder is created from its id alone, and the binding is what leads that id to the fake.
    // The binding therefore has to exist before this call.
    P<CShellFolder> folder = CShellFolder::create(listOf({BoundFakeFolder::folderId()}));

    // A single object without an item passes through all rows, so a value left over from the row
    // before would show. Row 'z' follows the hidden read-only row and must still report attributes
    // 0.
    P<CShellFileObject> object = CShellFileObject::create(nullptr, nullptr);
    for (const FakeCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A false answer still moves the object to the new item: row 'z' expects false, yet its
        // name and URI are checked below as Nothing and /7a.
        EXPECT_EQ(object->setItem(folder.get(), listOf({c.item.id})), c.answer);
        EXPECT_EQ(object->getType(), c.type);
        EXPECT_EQ(object->isFile(), c.type == IFileObject::kFile);
        EXPECT_EQ(object->isFolder(), c.type == IFileObject::kFolder);
        EXPECT_EQ(object->mightContainFolders(), c.mightContainFolders);
        EXPECT_EQ(object->mightContainNonVirtualItems(), c.mightContainNonVirtualItems);
        EXPECT_EQ(object->getAttributes(), c.attributes);
        EXPECT_EQ(wideText(object->getName()), c.name);
        EXPECT_EQ(textOf(object->getURI()), c.uri);
    }
}

TEST_F(CShellFileObjectTest, AVirtualItemHasNoSizeOrTimesAndRefusesChanges) {
    FakeShellFolder fake({{{'v'}, SFGAO_FOLDER, L"Virtual", L"virtual", L""}});
    BoundFakeFolder bound(fake);
    P<CShellFolder> folder = CShellFolder::create(listOf({BoundFakeFolder::folderId()}));
    CItemIDList child = listOf({{'v'}});
    P<CShellFileObject> object = CShellFileObject::create(folder.get(), &child);

    // UINT64_MAX stands for an unknown size and -1 for an unknown time, so neither can be mistaken
    // for an empty file or for time 0.
    EXPECT_EQ(object->getSize(), UINT64_MAX);
    EXPECT_EQ(object->getAccessedTimeMicros(), -1);
    EXPECT_EQ(object->getModifiedTimeMicros(), -1);
    EXPECT_EQ(object->getCreatedTimeMicros(), -1);
    // The message quotes the item's own URI, with the final slash it has as a folder.
    const std::wstring refusal = L"The object (shellid:/6b69766f/76/) is read-only and cannot be changed.";
    EXPECT_EQ(readOnlyRefusal([&] { object->setAttributes(IFileObject::kHidden); }), refusal);
    EXPECT_EQ(readOnlyRefusal([&] { object->setCreatedTimeMicros(0); }), refusal);
    // The refused setter must not have touched the kept attributes: kHidden was asked for above,
    // and the answer is still 0.
    EXPECT_EQ(object->getAttributes(), 0u);
}

TEST_F(CShellFileObjectTest, AnItemTheShellCannotDescribeLeavesTheFormerItem) {
    // Item 'x' has attributes but neither an in-folder nor a parsing name. Item 'y' has both names
    // and fails through its last field, so the two reach the error in different ways.
    FakeShellFolder fake({
        {{'g'}, SFGAO_FOLDER, L"Good", L"good", L""},
        {{'x'}, SFGAO_FOLDER, L"", L"", L""},
        {{'y'}, SFGAO_FOLDER, L"Unreadable", L"unreadable", L"", true},
    });
    BoundFakeFolder bound(fake);
    P<CShellFolder> folder = CShellFolder::create(listOf({BoundFakeFolder::folderId()}));
    CItemIDList good = listOf({{'g'}});
    // The object starts on a good item, so there is a former state that the failing calls could
    // damage.
    P<CShellFileObject> object = CShellFileObject::create(folder.get(), &good);
    for (char id : {'x', 'y'}) {
        SCOPED_TRACE(id);
        try {
            object->setItem(folder.get(), listOf({{static_cast<uint8_t>(id)}}));
            ADD_FAILURE() << "described";
        } catch (const CError& e) {
            EXPECT_EQ(wideText(e.getMessage()), L"Error obtaining shell folder item information.");
        }
        // setItem has to gather all it needs before it replaces what the object holds. If it
        // stored the new item first, the name or the URI would no longer be that of 'g', whose
        // byte is 67 in hexadecimal.
        EXPECT_EQ(wideText(object->getName()), L"Good");
        EXPECT_EQ(textOf(object->getURI()), L"shellid:/6b69766f/67/");
    }
}

TEST_F(CShellFileObjectTest, WithoutAnItemAnswersNothingAndRefusesChanges) {
    P<CShellFileObject> object = CShellFileObject::create(nullptr, nullptr);
    // The type -1 is neither kFile nor kFolder, which is why both questions below are answered
    // with false.
    EXPECT_EQ(object->getType(), -1);
    EXPECT_FALSE(object->isFile());
    EXPECT_FALSE(object->isFolder());
    EXPECT_FALSE(object->getURI());
    EXPECT_FALSE(object->getIconURI(false));
    EXPECT_TRUE(object->getTypeName()->isNull());
    EXPECT_EQ(object->getSize(), UINT64_MAX);
    // The error differs from the CReadOnlyError of a virtual item: here there is nothing to change
    // at all, so the state of the object is at fault and not the kind of item.
    EXPECT_THROW(object->setAttributes(0), CInvalidObjectStateError);
    EXPECT_THROW(object->setCreatedTimeMicros(0), CInvalidObjectStateError);
}

TEST_F(CShellFileObjectTest, DiskItemsAnswerWithFileURIsAndTheDisksSizeAndTimes) {
    std::wstring file = scratch.write(L"note.txt", {'h', 'e', 'l', 'l', 'o'});
    ASSERT_TRUE(CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr));
    P<CShellFolder> folder = shellFolderOf(scratch.path());

    P<CItemIDList> fileChild = folder->parseDisplayName(nullptr, String(L"note.txt"));
    P<CShellFileObject> object = CShellFileObject::create(folder.get(), fileChild.get());
    EXPECT_EQ(object->getType(), IFileObject::kFile);
    EXPECT_EQ(textOf(object->getURI()), fileURIText(file));
    // The name is compared with the shell's own in-folder name and not with "note.txt", because
    // the shell can be set to hide file extensions.
    EXPECT_EQ(wideText(object->getName()), wideText(folder->getDisplayNameOf(*fileChild, SHGDN_INFOLDER)));
    // A second object reads the same file directly from the disk and supplies the expected times,
    // which cannot be known in advance.
    P<CFileSystemFileObject> disk = CFileSystemFileObject::create(toUri(stringOf(file)).get());
    EXPECT_EQ(object->getSize(), 5u);
    EXPECT_EQ(object->getAccessedTimeMicros(), disk->getAccessedTimeMicros());
    EXPECT_EQ(object->getModifiedTimeMicros(), disk->getModifiedTimeMicros());
    EXPECT_EQ(object->getCreatedTimeMicros(), disk->getCreatedTimeMicros());
    EXPECT_EQ(wideText(object->getTypeName()), wideText(folder->getTypeName(*fileChild)));

    // The kept creation time follows the setter once the times were read.
    const int64_t created = 3786912000000000LL;  // 2020-01-01 00:00 UTC
    object->setCreatedTimeMicros(created);
    EXPECT_EQ(object->getCreatedTimeMicros(), created);
    object->setAttributes(IFileObject::kReadOnly);
    // Exactly kReadOnly is expected, so other attributes the disk may keep for the file, such as
    // the archive bit, must not come through. The next check asks the disk itself, since the kept
    // value alone would not prove a write.
    EXPECT_EQ(object->getAttributes(), IFileObject::kReadOnly);
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
    // Clearing the attribute proves that the setter removes bits as well as adding them. It also
    // leaves the file deletable, as Windows refuses to delete read-only files.
    object->setAttributes(0);
    EXPECT_EQ(object->getAttributes(), 0u);
    EXPECT_FALSE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);

    // The shell's parsing path of a folder has no final separator; the URI has.
    P<CItemIDList> folderChild = folder->parseDisplayName(nullptr, String(L"sub"));
    // The same object moves from a file to a folder, so its kind, URI and folder answers must all
    // be taken anew.
    ASSERT_TRUE(object->setItem(folder.get(), *folderChild));
    EXPECT_EQ(object->getType(), IFileObject::kFolder);
    EXPECT_TRUE(object->mightContainFolders());
    EXPECT_TRUE(object->mightContainNonVirtualItems());
    EXPECT_EQ(textOf(object->getURI()), fileURIText(scratch.file(L"sub") + L"\\"));
    // Checked on the text itself, because the expected value above comes from the same path
    // conversion and would agree even if that conversion dropped the slash.
    EXPECT_EQ(wideText(object->getURI()->toString()).back(), L'/');
}

TEST_F(CShellFileObjectTest, ADriveOfTheComputerFolderIsADiskFolder) {
    P<CShellFolder> computer = specialShellFolder(CSIDL_DRIVES);
    ASSERT_TRUE(computer);
    P<CItemIDList> drive = computer->parseDisplayName(nullptr, String(L"C:\\"));
    P<CShellFileObject> object = CShellFileObject::create(computer.get(), drive.get());
    EXPECT_EQ(object->getType(), IFileObject::kFolder);
    // A drive sits in a virtual folder but is addressed by its disk path, so a file URI is
    // expected here and not a shellid one.
    EXPECT_EQ(textOf(object->getURI()), L"file:///C:/");
}

TEST_F(CShellFileObjectTest, TheComputerFolderIsAVirtualFolderThatRefusesChanges) {
    P<CItemIDList> computerList = CFileSystem::getSpecialFolderIDList(CSIDL_DRIVES);
    ASSERT_TRUE(computerList);
    // An empty item list names the desktop, the root of the shell namespace. The computer folder's
    // list starts at that root, so it can serve unchanged as a child of this folder.
    P<CShellFolder> desktop = CShellFolder::create(CItemIDList());
    P<CShellFileObject> object = CShellFileObject::create(desktop.get(), computerList.get());
    EXPECT_EQ(object->getType(), IFileObject::kFolder);
    std::wstring uri = textOf(object->getURI());
    EXPECT_EQ(uri, textOf(CFileSystem::getSpecialFolderShellIdURI(CSIDL_DRIVES)));
    EXPECT_EQ(uri.back(), L'/');
    EXPECT_EQ(object->getSize(), UINT64_MAX);
    EXPECT_EQ(object->getModifiedTimeMicros(), -1);
    // Even the value 0 is refused, so the refusal depends on the item and not on what would be
    // written.
    EXPECT_EQ(readOnlyRefusal([&] { object->setAttributes(0); }),
              L"The object (" + uri + L") is read-only and cannot be changed.");
    EXPECT_TRUE(isShellIconURI(object->getIconURI(false)));
}

TEST_F(CShellFileObjectTest, ARepointedItemLooksItsIconsUpAgain) {
    scratch.write(L"note.txt", {'x'});
    ASSERT_TRUE(CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr));
    P<CShellFolder> folder = shellFolderOf(scratch.path());
    P<CItemIDList> file = folder->parseDisplayName(nullptr, String(L"note.txt"));
    P<CItemIDList> sub = folder->parseDisplayName(nullptr, String(L"sub"));
    const std::wstring fileIcon = textOf(folder->getIconURI(*file, false));
    const std::wstring folderIcon = textOf(folder->getIconURI(*sub, false));
    // If both icons were equal, the test could not tell a fresh lookup from a stale one, so it
    // stops here.
    ASSERT_NE(fileIcon, folderIcon) << "the shell draws files and folders alike";

    P<CShellFileObject> object = CShellFileObject::create(folder.get(), file.get());
    // This first lookup gives the object an icon it might keep; without it the check after setItem
    // would prove nothing about stale values.
    EXPECT_EQ(textOf(object->getIconURI(false)), fileIcon);
    ASSERT_TRUE(object->setItem(folder.get(), *sub));
    EXPECT_EQ(textOf(object->getIconURI(false)), folderIcon);
    EXPECT_TRUE(isShellIconURI(object->getIconURI(true)));
}

} // namespace
