// File objects of simulated storages and of a player's root, and the folder
// cursor that makes one per child.
#include "kivo/filesystem/wmd/win32/CWMDFileObject.h"

#include "kivo/CDateTime.h"
#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IIconFactory.h"
#include "kivo/IString.h"
#include "kivo/TestText.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/filesystem/wmd/win32/CWMDFileObjectCursor.h"
#include "kivo/filesystem/wmd/win32/CWMDRootFileObject.h"
#include "kivo/filesystem/wmd/win32/CWMDevice.h"
#include "kivo/filesystem/wmd/win32/SimulatedWmdmTest.h"

#include <string>
#include <vector>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::kPlayer;
using test::wideText;

// Goes through the object's URI, so the path assertions also cover the URI the object was built
// with.
String getDevicePathOf(const P<IFileObject>& object) {
    return getDevicePath(object->getURI().get());
}

std::wstring stockIcon(int index) {
    return wideText(getGlobalInstance<IIconFactory>()->getStockIconURI(index)->toString());
}

// Sets up one player whose /Music holds a folder and two files. Tests change the simulated
// storages through m_wmdm and call objectOf again to see the change, because each call makes a new
// file object.
class CWMDFileObjectTest : public test::SimulatedWmdmTest {
protected:
    CWMDFileObjectTest() {
        m_wmdm.addDevice(kPlayer);
        m_wmdm.setDeviceName(kPlayer, L"Player");
        m_wmdm.addFolder(kPlayer, L"/Music");
        m_wmdm.addFolder(kPlayer, L"/Music/B");
        // These five bytes are the size that the snapshot test expects.
        m_wmdm.addFile(kPlayer, L"/Music/a.mp3", "12345");
        m_wmdm.addFile(kPlayer, L"/Music/notes.unknownext", "x");
        m_player = make<CWMDevice>(deviceOf(kPlayer).get(), String(kPlayer));
    }
    ~CWMDFileObjectTest() override { m_player = nullptr; }

    P<IFileObject> objectOf(const wchar_t* path) { return m_player->createFileObject(String(path)); }

    P<CWMDevice> m_player;
};

TEST_F(CWMDFileObjectTest, AFileIsASnapshotOfItsStorage) {
    // The path is brought to its normal form first: the backslash turns into a slash and the
    // missing leading slash is added.
    P<IFileObject> song = objectOf(L"Music\\a.mp3");
    ASSERT_TRUE(song);
    EXPECT_EQ(wideText(song->getName()), L"a.mp3");
    EXPECT_TRUE(song->isFile());
    EXPECT_FALSE(song->isFolder());
    EXPECT_FALSE(song->mightContainFolders());
    EXPECT_EQ(song->getType(), 0);
    EXPECT_EQ(song->getSize(), 5u);
    EXPECT_EQ(wideText(getDevicePathOf(song)), L"/Music/a.mp3");
    // The new size is 2^32, which no longer fits in 32 bits, so a lost upper half would show as 0.
    // The first object still answers 5 because it does not ask the player again.
    m_wmdm.setSize(kPlayer, L"/Music/a.mp3", 0x100000000ull);
    EXPECT_EQ(song->getSize(), 5u);
    EXPECT_EQ(objectOf(L"/Music/a.mp3")->getSize(), 0x100000000ull);
}

// The closing slash in the path is what tells a folder's URI from that of a file of the same name;
// names relative to the folder are resolved against it.
TEST_F(CWMDFileObjectTest, FoldersEndWithASlash) {
    P<IFileObject> folder = objectOf(L"/Music/B");
    EXPECT_TRUE(folder->isFolder());
    EXPECT_TRUE(folder->mightContainNonVirtualItems());
    EXPECT_EQ(folder->getType(), 1);
    EXPECT_EQ(wideText(getDevicePathOf(folder)), L"/Music/B/");
    EXPECT_EQ(wideText(folder->getIconURI(true)->toString()), stockIcon(4));
    EXPECT_EQ(wideText(folder->getIconURI(false)->toString()), stockIcon(3));
}

TEST_F(CWMDFileObjectTest, AStorageWithoutAttributesIsAFile) {
    // The lookup reads the attributes of /Music; the file object those of /Music/B.
    m_wmdm.failCall(L"IWMDMStorage::GetAttributes", E_FAIL, 1);
    P<IFileObject> folder = objectOf(L"/Music/B");
    // Without attributes nothing marks the storage as a folder, so it is taken for a file and its
    // path gets no closing slash. The failed call raises no exception.
    EXPECT_TRUE(folder->isFile());
    EXPECT_EQ(wideText(getDevicePathOf(folder)), L"/Music/B");
    EXPECT_EQ(folder->getAttributes(), 0u);
}

// A failed query does not stop the object from being made. The size then has all its bits set,
// which keeps "unknown" apart from the 0 of an empty file.
TEST_F(CWMDFileObjectTest, WithoutAnAnswerTheFieldsKeepTheirStartValues) {
    m_wmdm.failCall(L"IWMDMStorage::GetName", E_FAIL);
    m_wmdm.failCall(L"IWMDMStorage::GetSize", E_FAIL);
    P<IFileObject> song = objectOf(L"/Music/a.mp3");
    EXPECT_TRUE(song->getName()->isEmpty());
    EXPECT_EQ(song->getSize(), ~static_cast<uint64_t>(0));
}

// A date the player does not give reads as 0. There is no accessed date of its own: the value is
// the creation date while that is the sole one, and the modified date here once both are set.
TEST_F(CWMDFileObjectTest, DatesAreReadAsLocalTimes) {
    const int64_t created = CDateTime(2020, 5, 6, 7, 8, 9, CDateTime::kUnknownOffset).toMicros();
    const int64_t modified = CDateTime(2021, 1, 2, 3, 4, 5, CDateTime::kUnknownOffset).toMicros();
    m_wmdm.setDate(kPlayer, L"/Music/a.mp3", g_wszWMDMFileCreationDate, WMDMDATETIME{2020, 5, 6, 7, 8, 9});
    P<IFileObject> createdOnly = objectOf(L"/Music/a.mp3");
    EXPECT_EQ(createdOnly->getCreatedTimeMicros(), created);
    EXPECT_EQ(createdOnly->getModifiedTimeMicros(), 0);
    EXPECT_EQ(createdOnly->getAccessedTimeMicros(), created);

    m_wmdm.setDate(kPlayer, L"/Music/a.mp3", g_wszWMDMLastModifiedDate, WMDMDATETIME{2021, 1, 2, 3, 4, 5});
    EXPECT_EQ(objectOf(L"/Music/a.mp3")->getAccessedTimeMicros(), modified);

    // The dates are metadata, read through IWMDMStorage3. A storage that does not offer this
    // interface still yields a file object, with its dates at 0.
    m_wmdm.setOffersStorage3(kPlayer, L"/Music/a.mp3", false);
    P<IFileObject> without = objectOf(L"/Music/a.mp3");
    EXPECT_EQ(without->getCreatedTimeMicros(), 0);
    EXPECT_EQ(without->getAccessedTimeMicros(), 0);
}

// A WMDMDATETIME takes twelve bytes. Reading one from an item of two bytes would run past its end,
// so the length has to be checked as well as the type.
TEST_F(CWMDFileObjectTest, ADateItemTooShortForADateIsLeftOut) {
    const BYTE twoBytes[2] = {0xE4, 0x07};
    m_wmdm.setMetadata(kPlayer, L"/Music/a.mp3", g_wszWMDMFileCreationDate, WMDM_TYPE_DATE, twoBytes, 2);
    EXPECT_EQ(objectOf(L"/Music/a.mp3")->getCreatedTimeMicros(), 0);
}

// The object's own bits differ from those of WMDM: hidden is 1 and read-only is 2. Other WMDM bits
// are not reported, but must survive a change.
TEST_F(CWMDFileObjectTest, HiddenAndReadOnlyAreBitsOneAndTwo) {
    const DWORD other = 0x00000100;
    m_wmdm.setAttributes(kPlayer, L"/Music/a.mp3", WMDM_FILE_ATTR_FILE | WMDM_FILE_ATTR_HIDDEN | other);
    P<IFileObject> song = objectOf(L"/Music/a.mp3");
    EXPECT_EQ(song->getAttributes(), 1u);

    // 3 is 1 + 2, so both flags are set on the player, while the file bit and the unrelated bit
    // stay.
    song->setAttributes(3);
    EXPECT_EQ(m_wmdm.attributes(kPlayer, L"/Music/a.mp3"),
              static_cast<DWORD>(WMDM_FILE_ATTR_FILE | WMDM_FILE_ATTR_HIDDEN | WMDM_FILE_ATTR_READONLY | other));
    EXPECT_EQ(song->getAttributes(), 3u);
    // Clearing takes away just the two mapped flags. Writing a bare 0 to the player would also
    // lose the bit that makes this a file.
    song->setAttributes(0);
    EXPECT_EQ(m_wmdm.attributes(kPlayer, L"/Music/a.mp3"), static_cast<DWORD>(WMDM_FILE_ATTR_FILE | other));
    EXPECT_EQ(song->getAttributes(), 0u);

    // A refusal leaves the snapshot as it was.
    m_wmdm.failCall(L"IWMDMStorage::SetAttributes", E_FAIL);
    // The refusal is not thrown, so a caller has to read the attributes back to learn of it.
    // Setting a creation time does throw, as file objects here do not support it.
    song->setAttributes(2);
    EXPECT_EQ(song->getAttributes(), 0u);
    EXPECT_THROW(song->setCreatedTimeMicros(0), CError);
}

// An unknown extension still gets an icon, but its type name is null and not an empty text.
TEST_F(CWMDFileObjectTest, AFileOfNoKnownTypeHasTheDocumentIcon) {
    P<IFileObject> notes = objectOf(L"/Music/notes.unknownext");
    EXPECT_EQ(wideText(notes->getIconURI(true)->toString()), stockIcon(1));
    EXPECT_TRUE(notes->getTypeName()->isNull());
}

TEST_F(CWMDFileObjectTest, MissingParametersAreRefused) {
    try {
        CWMDFileObject object(String("player"), String("/a"), nullptr, false);
        // Reached when the constructor accepts the null storage; FAIL records the failure and
        // returns from the test without throwing.
        FAIL();
    } catch (const CWMDError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"Missing or invalid parameter");
        EXPECT_EQ(wideText(error.getType()), L"CWMDFileObject::InvalidParameter");
    }
    EXPECT_THROW(CWMDRootFileObject(nullptr), CWMDError);
}

// The root takes its name and icon from the device, with the same icon for both arguments of
// getIconURI. Its creation time is -1, where a storage without a date has 0, and its size is
// unknown. Both setters throw, unlike setAttributes on a storage.
TEST_F(CWMDFileObjectTest, TheRootIsThePlayerItself) {
    P<IFileObject> root = objectOf(L"/");
    EXPECT_EQ(wideText(root->getName()), L"Player");
    EXPECT_TRUE(root->isFolder());
    EXPECT_EQ(root->getSize(), ~static_cast<uint64_t>(0));
    EXPECT_EQ(root->getCreatedTimeMicros(), -1);
    EXPECT_EQ(root->getAttributes(), 0u);
    EXPECT_EQ(wideText(root->getURI()->toString()), wideText(m_player->createURI(String("/"))->toString()));
    EXPECT_EQ(wideText(root->getIconURI(true)->toString()), wideText(m_player->getIconURI()->toString()));
    EXPECT_EQ(wideText(root->getIconURI(false)->toString()), wideText(m_player->getIconURI()->toString()));
    EXPECT_THROW(root->setAttributes(1), CError);
    EXPECT_THROW(root->setCreatedTimeMicros(1), CError);
}

TEST_F(CWMDFileObjectTest, TheCursorListsTheChildrenInThePlayersOrder) {
    P<IFileObjectCursor> cursor = m_player->enumStorages(String("Music"), String(nullptr));
    std::vector<std::wstring> paths;
    // The cursor is itself the file object of its current item, so the path has to be taken before
    // the next call moves it on.
    while (cursor->next())
        paths.push_back(wideText(getDevicePathOf(P<IFileObject>(cursor.get()))));
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"/Music/B/", L"/Music/a.mp3", L"/Music/notes.unknownext"}));
    // Asking again after the end must stay false and not start over.
    EXPECT_FALSE(cursor->next());
    EXPECT_FALSE(cursor->next());
}

TEST_F(CWMDFileObjectTest, TheCursorReadsTheWholeFolderWhenMade) {
    P<IFileObjectCursor> cursor = m_player->enumStorages(String("/Music/"), String(nullptr));
    // Counted once the cursor exists. An equal count after the loop shows that stepping through
    // the items reads no more names from the player, and the file added in between stays unseen.
    int calls = m_wmdm.callCount(L"IWMDMStorage::GetName");
    m_wmdm.addFile(kPlayer, L"/Music/later.mp3", "");
    int children = 0;
    while (cursor->next())
        ++children;
    EXPECT_EQ(children, 3);
    EXPECT_EQ(m_wmdm.callCount(L"IWMDMStorage::GetName"), calls);
}

TEST_F(CWMDFileObjectTest, AnEnumeratorThatFailsEndsTheListing) {
    // The last argument lets one call through before the failure, so the first child arrives. The
    // listing then ends as if complete, without an exception.
    m_wmdm.failCall(L"IWMDMEnumStorage::Next", E_FAIL, 1);
    P<IFileObjectCursor> cursor = m_player->enumStorages(String("/Music/"), String(nullptr));
    EXPECT_TRUE(cursor->next());
    EXPECT_FALSE(cursor->next());
}

TEST_F(CWMDFileObjectTest, AnEmptyFolderGivesNoItem) {
    P<IFileObjectCursor> cursor = m_player->enumStorages(String("/Music/B/"), String(nullptr));
    EXPECT_FALSE(cursor->next());
}

TEST_F(CWMDFileObjectTest, SubFolderCursorsListTheCurrentFolder) {
    m_wmdm.addFile(kPlayer, L"/Music/B/c.mp3", "c");
    P<IFileObjectCursor> cursor = m_player->enumStorages(String("/Music/"), String(nullptr));
    ASSERT_TRUE(cursor->next());
    P<IFileObjectCursor> below = cursor->createSubFolderCursor();
    ASSERT_TRUE(below);
    ASSERT_TRUE(below->next());
    EXPECT_EQ(wideText(getDevicePathOf(P<IFileObject>(below.get()))), L"/Music/B/c.mp3");
    // The cursor now stands on a.mp3. A file has nothing below it, so the sub-folder cursor is
    // null.
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->createSubFolderCursor().get(), nullptr);
}

// next has to be called before the item is read. Until then getName throws, while
// createSubFolderCursor answers null, as it does on a file.
TEST_F(CWMDFileObjectTest, TheCursorStandsOnNothingBeforeTheFirstItem) {
    P<IFileObjectCursor> cursor = m_player->enumStorages(String("/Music/"), String(nullptr));
    EXPECT_THROW(cursor->getName(), CError);
    EXPECT_EQ(cursor->createSubFolderCursor().get(), nullptr);
    try {
        CWMDFileObjectCursor none(String(""), String("/"), nullptr);
        FAIL();
    } catch (const CWMDError& error) {
        EXPECT_EQ(wideText(error.getType()), L"CWMDFileObjectCursor::InvalidParameter");
    }
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
