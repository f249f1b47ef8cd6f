// The device object against simulated players: its path rules, the
// readiness wait, identity, and the storage operations with the mode words
// they send.
#include "kivo/filesystem/wmd/win32/CWMDevice.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IIconFactory.h"
#include "kivo/IString.h"
#include "kivo/TestText.h"
#include "kivo/filesystem/wmd/CWMDError.h"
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

// The tokens joined by "|", an empty (null) token shown as "~".
std::wstring tokensOf(const wchar_t* path) {
    std::wstring joined;
    for (const String& token : CWMDevice::tokenizePath(String(path))) {
        // No separator before the first token. A null token counts as one too, since it is written
        // as "~" and so makes the text non-empty.
        if (!joined.empty())
            joined += L"|";
        joined += token->isNull() ? L"~" : wideText(token);
    }
    return joined;
}

// Both slashes separate names, and those at the start and end give no tokens. Between names, two
// slashes count as one, but three leave a null token: "/A//B" gives A and B, while "A///B" gives
// A, null and B.
TEST(CWMDevicePathTest, PathsBecomeTheNamesFromTheTopLevelStorageDown) {
    struct Case {
        const wchar_t* path;
        const wchar_t* tokens;
    } cases[] = {
        {L"", L""},          {L"/", L""},          {L"\\", L""},          {L"//", L""},
        {L"A", L"A"},        {L"/A/B/", L"A|B"},   {L"A\\B", L"A|B"},     {L"/A//B", L"A|B"},
        {L"A///B", L"A|~|B"}, {L"/Music/a.mp3", L"Music|a.mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokensOf(c.path), c.tokens) << c.path;
}

// The folder keeps its final slash, so folder and name joined give the path again: "/A/" and
// "b.mp3". A path without any slash is not taken as a name: "b.mp3" gives the root and an empty
// name.
TEST(CWMDevicePathTest, SplittingGivesTheHoldingFolderAndTheName) {
    struct Case {
        const wchar_t* path;
        const wchar_t* parent;
        const wchar_t* name;
    } cases[] = {
        {L"/A/b.mp3", L"/A/", L"b.mp3"}, {L"/b.mp3", L"/", L"b.mp3"}, {L"/A/", L"/A/", L""},
        {L"b.mp3", L"/", L""},           {L"", L"/", L""},
    };
    for (const Case& c : cases) {
        String parent;
        String name;
        CWMDevice::splitPath(String(c.path), parent, name);
        EXPECT_EQ(wideText(parent), c.parent) << c.path;
        EXPECT_EQ(wideText(name), c.name) << c.path;
    }
}

class CWMDeviceTest : public test::SimulatedWmdmTest {
protected:
    // The listing tests depend on this tree and on the order in which it is built: the root lists
    // Music, Empty and top.txt as they were added here.
    CWMDeviceTest() {
        m_wmdm.addDevice(kPlayer);
        m_wmdm.addFolder(kPlayer, L"/Music");
        m_wmdm.addFolder(kPlayer, L"/Music/Album");
        m_wmdm.addFile(kPlayer, L"/Music/Album/a.mp3", "abc");
        m_wmdm.addFolder(kPlayer, L"/Empty");
        m_wmdm.addFile(kPlayer, L"/top.txt", "t");
    }

    // With an empty id the device falls back to the player's canonical name. Constructing also
    // waits for readiness, so each call polls the player's status at least once.
    P<CWMDevice> device(const wchar_t* id = L"") {
        return make<CWMDevice>(deviceOf(kPlayer).get(), String::fromWChar(id));
    }

    std::vector<std::wstring> namesOf(P<IFileObjectCursor> cursor) {
        std::vector<std::wstring> names;
        // The cursor starts before its first entry, so next() comes before the first getName().
        // The cursor is used up afterwards.
        while (cursor->next())
            names.push_back(wideText(cursor->getName()));
        return names;
    }
};

TEST_F(CWMDeviceTest, AReadyPlayerAnswersAtTheFirstPollWithoutSleeping) {
    P<CWMDevice> player = device();
    // Checked before the explicit wait below, which polls again and would raise the count.
    EXPECT_EQ(m_wmdm.statusPolls(kPlayer), 1);
    EXPECT_EQ(s_sleeps, 0);
    EXPECT_TRUE(player->waitUntilReady(0));
}

TEST_F(CWMDeviceTest, ReadinessIsPolledEvery20MillisecondsForUpTo30Seconds) {
    m_wmdm.setReadyAfterPolls(kPlayer, 3);
    device();
    // Three polls find the player busy and are each followed by a sleep of 20 ms, which makes 60
    // ms; the fourth finds it ready and returns without sleeping.
    EXPECT_EQ(m_wmdm.statusPolls(kPlayer), 4);
    EXPECT_EQ(s_now, 60u);

    // Never ready: constructed all the same, once the time is up.
    m_wmdm.setReadyAfterPolls(kPlayer, -1);
    s_now = 0;
    P<CWMDevice> busy = device();
    EXPECT_EQ(s_now, 30000u);
    // 30000 ms in steps of 20 ms make 1500 polls. The four polls from before are not included, so
    // setReadyAfterPolls also restarts the count.
    EXPECT_EQ(m_wmdm.statusPolls(kPlayer), 1500);
    EXPECT_EQ(wideText(busy->getId()), kPlayer);

    // Shorter waits still poll for 20 ms.
    for (uint32_t timeout : {0u, 10u}) {
        s_now = 0;
        m_wmdm.setReadyAfterPolls(kPlayer, -1);
        // The wait goes in whole steps, one poll and then one sleep, before it gives up. Timeouts
        // of 0 and 10 therefore both end at 20 ms.
        EXPECT_FALSE(busy->waitUntilReady(timeout));
        EXPECT_EQ(s_now, 20u) << timeout;
    }
}

TEST_F(CWMDeviceTest, AFailingStatusEndsTheWaitAtOnce) {
    // An error is not the same as busy: polling again is pointless, so the wait ends without a
    // sleep. The device is still constructed, and a later wait reports false.
    m_wmdm.failCall(L"IWMDMDevice::GetStatus", E_FAIL);
    P<CWMDevice> player = device();
    EXPECT_EQ(s_sleeps, 0);
    EXPECT_FALSE(player->waitUntilReady(30000));
}

TEST_F(CWMDeviceTest, TheTimeMayWrapDuringTheWait) {
    m_wmdm.setReadyAfterPolls(kPlayer, 2);
    // 16 ms before the 32-bit time wraps: the first sleep of 20 ms takes it to 4. Elapsed time
    // must be an unsigned difference, 4 - 0xFFFFFFF0 = 20. Compared with a precomputed end time,
    // which wraps to 29984, the wait would seem over at the start.
    s_now = 0xFFFFFFF0u;
    device();
    EXPECT_EQ(m_wmdm.statusPolls(kPlayer), 3);
}

TEST_F(CWMDeviceTest, TheIdIsGivenOrTheCanonicalName) {
    EXPECT_EQ(wideText(device(L"given")->getId()), L"given");
    EXPECT_EQ(wideText(device()->getId()), kPlayer);
    // An id that is neither given nor available from the player is an error, since the device
    // could not be named in a URI.
    m_wmdm.failCall(L"IWMDMDevice2::GetCanonicalName", E_FAIL);
    try {
        device();
        FAIL() << "constructed without an id";
    } catch (const CWMDError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"Given WMDM device has no id");
        EXPECT_EQ(wideText(error.getType()), L"CWMDevice::NoDeviceId");
    }
    try {
        // An id is given here, so the missing interface is the only reason to raise.
        make<CWMDevice>(nullptr, String("x"));
        FAIL() << "constructed without a device";
    } catch (const CWMDError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"Given WMDM device interface is null");
    }
}

TEST_F(CWMDeviceTest, TheNameIsTheFriendlyNameOrEmpty) {
    m_wmdm.setDeviceName(kPlayer, L"My Player");
    EXPECT_EQ(wideText(device()->getName()), L"My Player");
    m_wmdm.setDeviceName(kPlayer, nullptr);
    String name = device()->getName();
    // The name is an empty string and not a null one, so callers can tell that it was answered and
    // can show it as it is.
    EXPECT_FALSE(name->isNull());
    EXPECT_TRUE(name->isEmpty());
}

// The player's icon handle dies with the device object: the URI carries its pixels.
TEST_F(CWMDeviceTest, TheIconIsKeptAsPixelsOrIsTheStockIcon) {
    // The device is a temporary that is gone after this statement, so the icon loaded below can
    // come only from the URI.
    P<IURI> icon = device()->getIconURI();
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->hasScheme(String("embeddedresourceicon"))) << wideText(icon->toString());
    EXPECT_GT(getGlobalInstance<IIconFactory>()->loadIcon(icon.get(), CSize{32, 32})->getSize().width, 0);

    // Without an icon the URI is that of a stock icon. The URIs are compared as text, as they are
    // separate objects.
    m_wmdm.setHasIcon(kPlayer, false);
    EXPECT_EQ(wideText(device()->getIconURI()->toString()),
              wideText(getGlobalInstance<IIconFactory>()->getStockIconURI(9)->toString()));
}

TEST_F(CWMDeviceTest, SerialNumbers) {
    struct Case {
        const char* name;
        // Built with an explicit length where it holds zeros, because a plain literal would end at
        // the first one.
        std::string bytes;
        // Given apart from the number of bytes, since it decides how they are read. " SN-42 "
        // reads as seven characters, which matches the 7 declared, so it stays code-page text and
        // is trimmed. The four bytes of "S\0N\0" read as one character before the first zero, but
        // 2 is declared, so they are taken as UTF-16, "SN".
        UINT declaredLength;
        const wchar_t* serial;
    } cases[] = {
        {"code-page text, blanks trimmed", " SN-42 ", 7, L"SN-42"},
        {"one character: taken from the id", "7", 1, L"ABC123"},
        {"length differs: read as UTF-16", std::string("S\0N\0", 4), 2, L"SN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_wmdm.setSerialNumber(kPlayer, c.bytes.data(), static_cast<UINT>(c.bytes.size()), c.declaredLength);
        EXPECT_EQ(wideText(device()->getSerialNumber()), c.serial);
    }
}

TEST_F(CWMDeviceTest, WithoutAnAnswerTheSerialNumberComesFromTheId) {
    EXPECT_EQ(wideText(device()->getSerialNumber()), L"ABC123");
    // The serial number is the part between "vid#" and "#{g}", with "&" replaced by "-". The id
    // below has no such part and gives an empty text.
    EXPECT_EQ(wideText(device(L"usb#vid#12&34#{g}")->getSerialNumber()), L"12-34");
    EXPECT_EQ(wideText(device(L"usb#{g}")->getSerialNumber()), L"");
}

// All 128 bytes of pID used, no zero among them, read as code-page text and
// as UTF-16 (the declared length differs from the code-page reading).
TEST_F(CWMDeviceTest, ASerialNumberWithoutATerminatingZeroIsReadNoFurtherThanItsBytes) {
    // U+0416 consists of the bytes 0x16 and 0x04, neither of them zero, so no byte can end the
    // text early. With two-byte characters, 128 bytes make 64 units.
    const std::wstring units(WMDMID_LENGTH / sizeof(wchar_t), L'\x0416');
    struct Case {
        const char* name;
        std::string bytes;
        UINT declaredLength;
        std::wstring serial;
    } cases[] = {
        {"code-page text", std::string(WMDMID_LENGTH, 'Q'), WMDMID_LENGTH, std::wstring(WMDMID_LENGTH, L'Q')},
        {"UTF-16", std::string(reinterpret_cast<const char*>(units.data()), WMDMID_LENGTH),
         static_cast<UINT>(units.size()), units},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte count is 128 in both cases; only the declared length differs. 128 matches the
        // code-page reading, while 64 does not and leads to UTF-16. An exact match of the result
        // shows that nothing behind the buffer was added.
        m_wmdm.setSerialNumber(kPlayer, c.bytes.data(), WMDMID_LENGTH, c.declaredLength);
        EXPECT_EQ(wideText(device()->getSerialNumber()), c.serial);
    }
}

TEST_F(CWMDeviceTest, TheSerialNumberIsReadOnce) {
    m_wmdm.setSerialNumberText(kPlayer, "SN1");
    P<CWMDevice> player = device();
    EXPECT_EQ(wideText(player->getSerialNumber()), L"SN1");
    EXPECT_EQ(wideText(player->getSerialNumber()), L"SN1");
    // The second answer comes from the device object, which keeps the first one. A new device
    // object would ask the player again.
    EXPECT_EQ(m_wmdm.callCount(L"IWMDMDevice::GetSerialNumber"), 1);
}

TEST_F(CWMDeviceTest, FileAndFolderTests) {
    P<CWMDevice> player = device();
    struct Case {
        const wchar_t* path;
        bool file;
        bool folder;
    } cases[] = {
        {L"/", true, true},           {L"", true, true},
        {L"\\", true, true},          {L"/Music", false, true},
        {L"Music\\Album\\", false, true}, {L"/Music/Album/a.mp3", true, false},
        {L"/top.txt", true, false},   {L"/top.txt/x", false, false},
        {L"/Nothing", false, false},  {L"//", false, false},
    };
    // The root counts as file and folder alike. Only "/", the empty path and a single backslash
    // are the root here: "//" also splits into no names, yet it is neither.
    for (const Case& c : cases) {
        EXPECT_EQ(player->isFile(String(c.path)), c.file) << c.path;
        EXPECT_EQ(player->isFolder(String(c.path)), c.folder) << c.path;
    }
    // Neither kind: both answers true, as for unreadable attributes.
    m_wmdm.setAttributes(kPlayer, L"/Empty", 0);
    EXPECT_TRUE(player->isFile(String("/Empty")));
    EXPECT_TRUE(player->isFolder(String("/Empty")));
    // /Music is a folder, but with unreadable attributes the device can't rule out a file and
    // answers true. This differs from a path that isn't found, which is false for both.
    m_wmdm.failCall(L"IWMDMStorage::GetAttributes", E_FAIL);
    EXPECT_TRUE(player->isFile(String("/Music")));
}

TEST_F(CWMDeviceTest, ListingsOfTheRootAndOfFolders) {
    P<CWMDevice> player = device();
    // The pattern "*.none" matches none of the names, yet all three are listed: filtering is not
    // done by the device.
    for (const wchar_t* root : {L"/", L"", L"\\"})
        EXPECT_EQ(namesOf(player->enumStorages(String(root), String("*.none"))),
                  (std::vector<std::wstring>{L"Music", L"Empty", L"top.txt"}))
            << root;
    // Only direct children are listed, so a.mp3 inside Album does not appear. Leading slashes may
    // be doubled, missing or backslashes.
    for (const wchar_t* music : {L"//Music/", L"Music", L"\\Music"})
        EXPECT_EQ(namesOf(player->enumStorages(String(music), String(nullptr))), std::vector<std::wstring>{L"Album"})
            << music;
    // An empty folder gives a cursor without entries, whereas a missing one raises, as the next
    // test shows.
    EXPECT_TRUE(namesOf(player->enumStorages(String("/Empty/"), String(nullptr))).empty());
}

TEST_F(CWMDeviceTest, ListingsThatFailRaise) {
    P<CWMDevice> player = device();
    try {
        player->enumStorages(String("/Nothing/"), String(nullptr));
        FAIL();
    } catch (const CWMDError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"Cannot get storage to enum");
        EXPECT_EQ(wideText(error.getType()), L"CWMDevice::enumStorages::GetParentStorage");
    }
    m_wmdm.failCall(L"IWMDMDevice::EnumStorage", E_ACCESSDENIED);
    try {
        player->enumStorages(String("/"), String(nullptr));
        FAIL();
    } catch (const CWMDError& error) {
        EXPECT_EQ(wideText(error.getType()), L"CWMDevice::enumStorages::EnumDeviceStorages");
        std::wstring message = wideText(error.getMessage());
        // Only the start is compared, because a line number follows that changes whenever the
        // source does. rfind with position 0 looks for a match at the very beginning.
        EXPECT_EQ(message.rfind(L"Cannot enum device storages\nLine: ", 0), 0u) << message;
        // E_ACCESSDENIED, 0x80070005, written as a signed decimal number.
        EXPECT_NE(message.find(L"(-2147024891)"), std::wstring::npos) << message;
    }
    // The root is listed through the device and a folder through its storage, so this second path
    // needs its own failure.
    m_wmdm.failCall(L"IWMDMStorage::EnumStorage", E_FAIL);
    EXPECT_THROW(player->enumStorages(String("/Music/"), String(nullptr)), CWMDError);
}

TEST_F(CWMDeviceTest, FileObjectsOfTheRootOfStoragesAndOfNothing) {
    P<CWMDevice> player = device();
    P<IFileObject> root = player->createFileObject(String(""));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isFolder());
    // The empty path and "/" mean the same root, so both must lead to one URI.
    EXPECT_EQ(wideText(root->getURI()->toString()), wideText(player->createURI(String("/"))->toString()));
    P<IFileObject> song = player->createFileObject(String("Music\\Album\\a.mp3"));
    ASSERT_TRUE(song);
    EXPECT_EQ(wideText(song->getName()), L"a.mp3");
    // A missing storage gives null here and does not raise, unlike a listing.
    EXPECT_EQ(player->createFileObject(String("/Nothing")).get(), nullptr);
}

TEST_F(CWMDeviceTest, URIsOfPaths) {
    P<CWMDevice> player = device(L"player");
    EXPECT_EQ(wideText(player->createURI(String(nullptr))->toString()), L"wmd:///#player");
    EXPECT_EQ(wideText(player->createURI(String("/Music/"))->toString()), L"wmd:///#player");
    // The device id becomes the fragment, and a missing slash at the front of the path is added.
    EXPECT_EQ(wideText(player->createURI(String("Music/a.mp3"))->toString()), L"wmd:///Music/a.mp3#player");
}

TEST_F(CWMDeviceTest, FreeSpaceOfTheMediumOrAllOnes) {
    // All bits set mean unknown, so a full medium with 0 bytes free remains a distinct answer.
    const uint64_t unknown = ~static_cast<uint64_t>(0);
    // Needs more than 32 bits, so a result built from only the lower half would be noticed.
    m_wmdm.setFreeSpace(kPlayer, L"/Music", 0x123456789ull);
    P<CWMDevice> player = device();
    EXPECT_EQ(player->getFreeSpace(String("/")), unknown);
    // The file has no figure of its own; the one set for /Music, two levels up, is answered.
    EXPECT_EQ(player->getFreeSpace(String("/Music/Album/a.mp3")), 0x123456789ull);
    EXPECT_EQ(player->getFreeSpace(String("/Nothing")), unknown);
    // Without a free-space answer of the medium.
    EXPECT_EQ(player->getFreeSpace(String("/Empty")), unknown);
}

TEST_F(CWMDeviceTest, AttributesAreReadAndWritten) {
    P<CWMDevice> player = device();
    EXPECT_EQ(player->getAttributes(String("/Music/Album/a.mp3")), static_cast<uint32_t>(WMDM_FILE_ATTR_FILE));
    // 0 stands for a missing storage and, as the end of this test shows, for a failed call too; a
    // caller can't tell them apart.
    EXPECT_EQ(player->getAttributes(String("/Nothing")), 0u);
    EXPECT_TRUE(player->setAttributes(String("/top.txt"), WMDM_FILE_ATTR_FILE | WMDM_FILE_ATTR_HIDDEN));
    EXPECT_EQ(m_wmdm.attributes(kPlayer, L"/top.txt"), static_cast<DWORD>(WMDM_FILE_ATTR_FILE | WMDM_FILE_ATTR_HIDDEN));
    EXPECT_FALSE(player->setAttributes(String("/Nothing"), 0));
    m_wmdm.failCall(L"IWMDMStorage::SetAttributes", E_FAIL);
    EXPECT_FALSE(player->setAttributes(String("/top.txt"), 0));
    m_wmdm.clearFailures();
    m_wmdm.failCall(L"IWMDMStorage::GetAttributes", E_FAIL);
    EXPECT_EQ(player->getAttributes(String("/top.txt")), 0u);
}

TEST_F(CWMDeviceTest, DeletesSendTheRecursiveModeOnlyForAFinalSlash) {
    P<CWMDevice> player = device();
    for (const wchar_t* root : {L"/", L"", L"\\"})
        EXPECT_FALSE(player->deleteStorage(String(root), true)) << root;
    // The root is refused before anything is sent to the player, even with contents allowed.
    EXPECT_EQ(m_wmdm.callCount(L"IWMDMStorageControl::Delete"), 0);

    // A folder that holds anything is kept without contents.
    EXPECT_FALSE(player->deleteStorage(String("/Music/"), false));
    EXPECT_TRUE(m_wmdm.hasStorage(kPlayer, L"/Music/Album/a.mp3"));
    // The device itself finds that the folder isn't empty and sends no delete.
    EXPECT_EQ(m_wmdm.callCount(L"IWMDMStorageControl::Delete"), 0);

    EXPECT_FALSE(player->deleteStorage(String("/Music"), true));
    // The flag alone isn't enough: without the final slash the mode lacks 0x1000, and the player
    // refuses to delete a folder that still holds something. With the slash, the next delete sends
    // 0x1001 and takes the contents along.
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl::Delete"), 0x00000001u);
    EXPECT_TRUE(m_wmdm.hasStorage(kPlayer, L"/Music"));

    EXPECT_TRUE(player->deleteStorage(String("/Music/"), true));
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl::Delete"), 0x00001001u);
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music"));

    EXPECT_TRUE(player->deleteStorage(String("/top.txt"), false));
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl::Delete"), 0x00000001u);
    // The file is already gone, and deleting something missing is a failure.
    EXPECT_FALSE(player->deleteStorage(String("/top.txt"), false));
}

TEST_F(CWMDeviceTest, FoldersAreCreatedBelowAnExistingTopLevelStorage) {
    P<CWMDevice> player = device();
    EXPECT_TRUE(player->createFolder(String("/Music/New/Deeper/")));
    EXPECT_TRUE(m_wmdm.hasStorage(kPlayer, L"/Music/New/Deeper"));
    // One insert for each missing level, New and then Deeper, as a folder can be inserted only
    // into one that exists.
    EXPECT_EQ(m_wmdm.callCount(L"IWMDMStorageControl::Insert"), 2);
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl::Insert"), 0x00000009u);
    EXPECT_EQ(m_wmdm.attributes(kPlayer, L"/Music/New") & WMDM_FILE_ATTR_FOLDER,
              static_cast<DWORD>(WMDM_FILE_ATTR_FOLDER));

    // An existing folder counts as success without another insert, so the count below stays at 2.
    EXPECT_TRUE(player->createFolder(String("/Music/Album")));
    EXPECT_EQ(m_wmdm.callCount(L"IWMDMStorageControl::Insert"), 2);
    // The levels below the top can be made on the way, but NewTop itself is not created, because
    // no storage exists to insert it into.
    EXPECT_FALSE(player->createFolder(String("/NewTop/A")));
    EXPECT_FALSE(player->createFolder(String("/")));
    EXPECT_FALSE(player->createFolder(String("/top.txt/A")));
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/NewTop"));
    m_wmdm.failCall(L"IWMDMStorageControl::Insert", E_FAIL);
    EXPECT_FALSE(player->createFolder(String("/Music/Refused")));
}

TEST_F(CWMDeviceTest, RenamesKeepTheStorageInItsFolder) {
    P<CWMDevice> player = device();
    // The second argument is a bare name and not a path, so a rename can't move the file to
    // another folder. An empty name is refused below.
    EXPECT_TRUE(player->rename(String("/Music/Album/a.mp3"), String("b.mp3")));
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl::Rename"), 0x00000001u);
    EXPECT_TRUE(m_wmdm.hasStorage(kPlayer, L"/Music/Album/b.mp3"));
    EXPECT_FALSE(player->rename(String("/Nothing"), String("x")));
    EXPECT_FALSE(player->rename(String("/Music/Album/b.mp3"), String("")));
}

TEST_F(CWMDeviceTest, AnUnpluggedPlayerAnswersWithFailureValues) {
    P<CWMDevice> player = device();
    m_wmdm.unplugDevice(kPlayer);
    // False, although unreadable attributes give true: here the storage isn't found at all, so
    // there are no attributes to ask for. Listing is the one call in this test that raises; the
    // others answer with false, null or unknown.
    EXPECT_FALSE(player->isFile(String("/top.txt")));
    EXPECT_EQ(player->createFileObject(String("/top.txt")).get(), nullptr);
    EXPECT_FALSE(player->deleteStorage(String("/top.txt"), false));
    EXPECT_EQ(player->getFreeSpace(String("/Music")), ~static_cast<uint64_t>(0));
    EXPECT_THROW(player->enumStorages(String("/"), String(nullptr)), CWMDError);
}

TEST_F(CWMDeviceTest, EveryStorageTakenIsReleased) {
    {
        // The results are dropped, so cursors and file objects end with their statements and the
        // device with this scope. Only then can allReleased tell whether a storage reference was
        // kept.
        P<CWMDevice> player = device();
        player->isFolder(String("/Music/Album"));
        player->createFolder(String("/Music/X/Y"));
        player->deleteStorage(String("/Music/X/"), true);
        player->enumStorages(String("/Music/"), String(nullptr));
        player->createFileObject(String("/Music/Album/a.mp3"));
        player->getFreeSpace(String("/Music"));
        player->rename(String("/top.txt"), String("t.txt"));
    }
    EXPECT_TRUE(allReleased());
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
