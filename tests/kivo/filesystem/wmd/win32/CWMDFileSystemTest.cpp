// The media-player file system over the simulated device manager: its
// construction, the two device lists, the classification of plain drives
// and the file-system operations on "wmd" URIs.
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IIconFactory.h"
#include "kivo/IString.h"
#include "kivo/TestText.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/filesystem/wmd/win32/SimulatedWmdmTest.h"

#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::kOtherPlayer;
using test::kPlayer;
using test::kStick;
using test::wideText;

// The text of a device's root URI, as the root and mount enumerations are expected to give it.
std::wstring rootOf(const wchar_t* id) {
    return wideText(makeDeviceURI(String(id), String("/"), String(nullptr))->toString());
}

std::wstring uriOf(const wchar_t* id, const wchar_t* path) {
    return wideText(makeDeviceURI(String(id), String(path), String(nullptr))->toString());
}

// For texts that makeDeviceURI would not produce, such as URIs with no device id or with another
// scheme.
P<IURI> parsed(const std::wstring& text) {
    return CURI::create(String::fromWChar(text.c_str()));
}

// Serves enumerations of strings and of URIs alike, so that both can be compared as lists of text.
std::vector<std::wstring> textsOf(P<IConstEnum> elements) {
    std::vector<std::wstring> texts;
    while (elements->hasMore()) {
        PC<IBase> element = elements->next();
        // The cast gives null for an element that is not a string; such an element is shown by its
        // toString, and a missing one as "(null)".
        const IString* text = cast<const IString>(element.get(), true);
        if (text)
            texts.push_back(wideText(String(const_cast<IString*>(text))));
        else
            texts.push_back(element ? wideText(element->toString()) : L"(null)");
    }
    return texts;
}

// Holds no file system of its own: the tests set up devices and failures first, since these take
// effect during construction.
class CWMDFileSystemTest : public test::SimulatedWmdmTest {
protected:
    // Joins the type and message of the error so that one prefix check covers both. Exceptions
    // other than CWMDError pass through and fail the test.
    std::wstring errorOfConstruction() {
        try {
            make<CWMDFileSystem>();
        } catch (const CWMDError& error) {
            return wideText(error.getType()) + L": " + wideText(error.getMessage());
        }
        return L"constructed";
    }

    // Walks past getDeviceCount up to the first null, so plain drives are in the result even while
    // they are hidden.
    std::vector<std::wstring> devicesOf(CWMDFileSystem& fileSystem) {
        std::vector<std::wstring> ids;
        for (int index = 0;; ++index) {
            P<IWMDevice> device = fileSystem.getDevice(index);
            if (!device)
                return ids;
            ids.push_back(wideText(device->getId()));
        }
    }
};

// A call that reports success and hands out nothing fails as E_NOINTERFACE.
TEST_F(CWMDFileSystemTest, ConstructionFailsWhereTheDeviceManagerDoes) {
    // Makes the simulated call succeed without handing out an object. The expected result is then
    // -2147467262, which is E_NOINTERFACE (0x80004002) as a signed number.
    const HRESULT null = test::CWmdmSimulator::kAnswerNull;
    // The error text must open the combined type and message; the result may follow anywhere after
    // it.
    struct Case {
        const wchar_t* call;
        HRESULT answer;
        const wchar_t* error;
        const wchar_t* result;
    } cases[] = {
        {L"CoCreateInstance:MediaDevMgr", E_ACCESSDENIED,
         L"CWMDeviceManager::CreateDeviceManager: Cannot create WMDM object.", L"(-2147024891)\n"},
        {L"CoCreateInstance:MediaDevMgr", null, L"CWMDeviceManager::CreateDeviceManager: Cannot create WMDM object.",
         L"(-2147467262)\n"},
        {L"IWMDeviceManager::QueryInterface:IWMDeviceManager2", E_ACCESSDENIED,
         L"CWMDeviceManager::QueryDeviceManager2: Cannot set get the WMDM root interface.", L"(-2147024891)\n"},
        {L"IWMDeviceManager::QueryInterface:IWMDeviceManager2", null,
         L"CWMDeviceManager::QueryDeviceManager2: Cannot set get the WMDM root interface.", L"(-2147467262)\n"},
        {L"IWMDeviceManager3::SetDeviceEnumPreference", E_ACCESSDENIED,
         L"CWMDeviceManager::SetDeviceEnumPreference: Cannot set WMDM device enumeration preference.",
         L"(-2147024891)\n"},
        {L"IWMDeviceManager::QueryInterface:IConnectionPointContainer", E_ACCESSDENIED,
         L"CWMDFileSystem::RegisterWmdmNotifications::GetConnectionPointContainer: Cannot register for WMDM device "
         L"notifications.",
         L"(-2147024891)\n"},
        {L"IWMDeviceManager::QueryInterface:IConnectionPointContainer", null,
         L"CWMDFileSystem::RegisterWmdmNotifications::GetConnectionPointContainer: Cannot register for WMDM device "
         L"notifications.",
         L"(-2147467262)\n"},
        {L"IConnectionPointContainer::FindConnectionPoint", E_ACCESSDENIED,
         L"CWMDFileSystem::RegisterWmdmNotifications::FindConnectionPoint: Cannot register for WMDM device "
         L"notifications.",
         L"(-2147024891)\n"},
        {L"IWMDeviceManager2::EnumDevices2", E_ACCESSDENIED,
         L"CWMDFileSystem::InitDeviceList::EnumDevices: Cannot get a WMDM device enumerator.", L"(-2147024891)\n"},
    };
    // With no device there would be no enumeration, and the EnumDevices2 case could not fail.
    m_wmdm.addDevice(kPlayer);
    for (const Case& c : cases) {
        // Failures stay set until cleared, so the previous case would otherwise break this
        // construction as well.
        m_wmdm.clearFailures();
        m_wmdm.failCall(c.call, c.answer);
        std::wstring error = errorOfConstruction();
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_NE(error.find(c.result), std::wstring::npos) << error;
        // Whichever step fails, the half-built file system must leave no sink behind at the device
        // manager.
        EXPECT_EQ(m_wmdm.advisedSinks(), 0) << c.call;
    }
    // The partly made device manager objects have to be released on each failing path too.
    EXPECT_TRUE(allReleased());
}

TEST_F(CWMDFileSystemTest, StoragesAreNotTurnedIntoDevicesWhereTheManagerOffersTheChoice) {
    make<CWMDFileSystem>();
    // The fixture's simulator offers the newer manager interface, so construction sets the
    // preference to 1.
    EXPECT_EQ(m_wmdm.enumPreference(), 1u);
    test::CWmdmSimulator older;
    // Puts the second simulator in place of the fixture's one until the end of the test. It is
    // declared after older, so it is gone before the simulator it refers to.
    test::CSimulatedDeviceServices services(nullptr, &older);
    older.setOffersManager3(false);
    EXPECT_NO_THROW(make<CWMDFileSystem>());
    // This is what the simulator reports when no preference was set: without IWMDeviceManager3 the
    // step is left out and is not an error.
    EXPECT_EQ(older.enumPreference(), 0xFFFFFFFFu);
}

TEST_F(CWMDFileSystemTest, AFailedAdviseIsNoError) {
    // The file system then hears of no arrivals or removals, but the devices found during
    // construction remain usable.
    m_wmdm.failCall(L"IConnectionPoint::Advise", E_FAIL);
    EXPECT_EQ(errorOfConstruction(), L"constructed");
}

TEST_F(CWMDFileSystemTest, WithoutDevicesNothingIsEnumerated) {
    make<CWMDFileSystem>();
    // Neither the refresh nor the enumeration may run when there are no devices; construction ends
    // with an empty list.
    EXPECT_EQ(m_wmdm.callCount(L"IWMDeviceManager2::Reinitialize"), 0);
    EXPECT_EQ(m_wmdm.callCount(L"IWMDeviceManager2::EnumDevices2"), 0);
}

TEST_F(CWMDFileSystemTest, PlayersComeFirstAndPlainDrivesOnlyWhenShown) {
    m_wmdm.addDevice(kPlayer);
    // Added between the two players on purpose, so that the expected order shows the sorting and
    // not the order of arrival.
    m_wmdm.addDevice(kStick);
    m_wmdm.addDevice(kOtherPlayer);
    P<CWMDFileSystem> fileSystem = make<CWMDFileSystem>();
    // The count covers the two players alone, while getDevice(2) still returns the hidden stick.
    EXPECT_EQ(fileSystem->getDeviceCount(), 2);
    EXPECT_EQ(devicesOf(*fileSystem), (std::vector<std::wstring>{kPlayer, kOtherPlayer, kStick}));
    // Indexes on either side of the range 0 to 2 give null instead of raising, which the loops
    // over getDevice depend on.
    EXPECT_EQ(fileSystem->getDevice(3).get(), nullptr);
    EXPECT_EQ(fileSystem->getDevice(-1).get(), nullptr);
    EXPECT_TRUE(fileSystem->getHideMassStorageDevices());
    EXPECT_EQ(textsOf(fileSystem->createRootURIEnum()), (std::vector<std::wstring>{rootOf(kPlayer), rootOf(kOtherPlayer)}));

    // The change applies at once to the existing list; the count goes from 2 to 3 and the stick
    // gets a volume id.
    fileSystem->setHideMassStorageDevices(false);
    EXPECT_EQ(fileSystem->getDeviceCount(), 3);
    // A null scheme asks for the volumes of every scheme. A volume id is the device id behind
    // "wmdfs:".
    EXPECT_EQ(textsOf(fileSystem->getVolumeIDEnum(String(nullptr))),
              (std::vector<std::wstring>{std::wstring(L"wmdfs:") + kPlayer, std::wstring(L"wmdfs:") + kOtherPlayer,
                                         std::wstring(L"wmdfs:") + kStick}));
}

TEST_F(CWMDFileSystemTest, PlainDrivesByNameOrByADriveLetter) {
    // A plain drive shows in its id ("storage" along with "volume" or "RemovableMedia"), in a name
    // that is a drive letter such as "E:\" or "/F:/", or in a single top storage named like a
    // drive. "STORAGE" alone is not enough, nor are two such top storages.
    struct Case {
        const wchar_t* id;
        const wchar_t* name;
        std::vector<const wchar_t*> topStorages;
        bool massStorage;
        bool askedTheDevice;
    } cases[] = {
        {L"usb#storage#x#volume", L"P", {}, true, false},
        {L"usb#STORAGE#RemovableMedia#1", L"P", {}, true, false},
        {L"usb#STORAGE#only#1", L"P", {}, false, true},
        {L"usb#drive#a#1", L"E:\\", {}, true, true},
        {L"usb#drive#b#1", L"/F:/", {}, true, true},
        {L"usb#single#c#1", L"Player", {L"E:"}, true, true},
        {L"usb#two#d#1", L"Player", {L"E:", L"F:"}, false, true},
        {L"usb#player#e#1", L"Player", {L"Music"}, false, true},
    };
    for (const Case& c : cases) {
        // All eight devices are in place before the file system is made, because it sorts them
        // into players and plain drives while it builds its lists.
        m_wmdm.addDevice(c.id);
        m_wmdm.setDeviceName(c.id, c.name);
        for (const wchar_t* top : c.topStorages)
            m_wmdm.addFolder(c.id, (std::wstring(L"/") + top).c_str());
    }
    P<CWMDFileSystem> fileSystem = make<CWMDFileSystem>();
    for (const Case& c : cases) {
        P<IWMDevice> device = fileSystem->getDeviceById(String(c.id));
        // Plain drives are found by id too, although they are hidden by default. The assertion
        // ends the test if a device is missing.
        ASSERT_TRUE(device) << c.id;
        // Asks for the classification directly, with the simulator's own device object, apart from
        // what the lists made of it.
        EXPECT_EQ(fileSystem->isMassStorageDevice(deviceOf(c.id).get(), String(c.id)), c.massStorage) << c.id;
    }
    std::vector<std::wstring> players = devicesOf(*fileSystem);
    // Players come first and the hidden drives are not counted, so cutting the list of eight to
    // the count of three leaves exactly the players.
    players.resize(static_cast<size_t>(fileSystem->getDeviceCount()));
    EXPECT_EQ(players, (std::vector<std::wstring>{L"usb#STORAGE#only#1", L"usb#two#d#1", L"usb#player#e#1"}));
}

TEST_F(CWMDFileSystemTest, APlayerThatCannotBeListedIsAPlayer) {
    m_wmdm.addDevice(kPlayer);
    // The storages cannot be looked at, so the check for a single drive letter finds nothing.
    m_wmdm.failCall(L"IWMDMDevice::EnumStorage", E_FAIL);
    P<CWMDFileSystem> fileSystem = make<CWMDFileSystem>();
    // Plain drives are hidden by default, so a count of 1 means that the device was taken for a
    // player.
    EXPECT_EQ(fileSystem->getDeviceCount(), 1);
}

TEST_F(CWMDFileSystemTest, DevicesAreFoundByListedIdsInAnyCase) {
    m_wmdm.addDevice(L"usb#Player#SN1#x");
    P<CWMDFileSystem> fileSystem = make<CWMDFileSystem>();
    // Connected after construction with no arrival message, so the simulator has it but the file
    // system's list does not.
    m_wmdm.addDevice(L"usb#unlisted#SN2#x");
    P<IWMDevice> found = fileSystem->getDeviceById(String("USB#PLAYER#sn1#X"));
    ASSERT_TRUE(found);
    // The device carries the id as it was asked for, not in the spelling of the list. Compare ids
    // without regard to case.
    EXPECT_EQ(wideText(found->getId()), L"USB#PLAYER#sn1#X");
    // Finding a device needs an entry in the list; that the device manager knows it is not enough.
    EXPECT_EQ(fileSystem->getDeviceById(String("usb#unlisted#SN2#x")).get(), nullptr);
    EXPECT_EQ(fileSystem->getDeviceById(String("nothing")).get(), nullptr);
}

class CWMDFileSystemOperationsTest : public CWMDFileSystemTest {
protected:
    // The player is complete before the file system is made at the end, for the reason that
    // devices are listed during construction.
    CWMDFileSystemOperationsTest() {
        m_wmdm.addDevice(kPlayer);
        m_wmdm.setDeviceName(kPlayer, L"Player");
        m_wmdm.setSerialNumberText(kPlayer, "SN-7");
        m_wmdm.addFolder(kPlayer, L"/Music");
        m_wmdm.addFile(kPlayer, L"/Music/a.mp3", "abc");
        m_wmdm.setFreeSpace(kPlayer, L"/Music", 4096);
        m_fileSystem = make<CWMDFileSystem>();
    }
    // Drops the file system before the simulator in the base class is destroyed.
    ~CWMDFileSystemOperationsTest() override { m_fileSystem = nullptr; }

    P<IURI> on(const wchar_t* path) { return parsed(uriOf(kPlayer, path)); }

    P<CWMDFileSystem> m_fileSystem;
};

TEST_F(CWMDFileSystemOperationsTest, VolumeIdsInAnyCaseAndBareIds) {
    std::wstring upper = kPlayer;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(towupper(c));
    // Both the prefix and the id are compared without regard to case.
    EXPECT_TRUE(m_fileSystem->isVolumeID(String::fromWChar((L"WMDFS:" + upper).c_str())));
    // A bare device id does not count as a volume id, though getVolume accepts it as one.
    EXPECT_FALSE(m_fileSystem->isVolumeID(String::fromWChar(kPlayer)));
    EXPECT_FALSE(m_fileSystem->isVolumeID(String("wmdfs:nothing")));

    P<IFileSystemVolume> bare = m_fileSystem->getVolume(String(kPlayer));
    ASSERT_TRUE(bare);
    // Found by the bare id, the volume still reports the full form with its prefix, which can be
    // passed back to getVolume.
    EXPECT_EQ(wideText(bare->getId()), std::wstring(L"wmdfs:") + kPlayer);
    P<IFileSystemVolume> again = m_fileSystem->getVolume(bare->getId());
    ASSERT_TRUE(again);
    EXPECT_EQ(wideText(again->getLabel()), L"Player");
    EXPECT_EQ(wideText(again->getDeviceName()), L"Player");
    EXPECT_EQ(textsOf(again->getMountURIEnum()), std::vector<std::wstring>{rootOf(kPlayer)});
    // All bits set stands for free space that is not known. The simulator was given a value for
    // /Music, not for the whole player.
    EXPECT_EQ(again->getFreeSpace(), ~static_cast<uint64_t>(0));
    // An unknown device gives null here, so callers have to check the result.
    EXPECT_EQ(m_fileSystem->getVolume(String("wmdfs:nothing")).get(), nullptr);
}

// The file-system manager asks every file system about a volume; one that
// cannot reach its device manager on the asking thread must answer "not
// mine" rather than raise, or the other file systems' volumes are lost.
TEST_F(CWMDFileSystemOperationsTest, VolumeLookupsOnAThreadWithoutADeviceManagerFindNothing) {
    const std::wstring id = std::wstring(L"wmdfs:") + kPlayer;
    // The new thread has to create its own device manager, so the failure reaches its lookups
    // while the fixture's file system already exists.
    m_wmdm.failCall(L"CoCreateInstance:MediaDevMgr", E_ACCESSDENIED);
    bool threw = false;
    // The three results start as true, the opposite of what is expected, so a lookup that was not
    // reached cannot pass as "not found".
    bool isVolume = true;
    bool volume = true;
    bool volumeOfURI = true;
    std::thread([&] {
        try {
            isVolume = m_fileSystem->isVolumeID(String::fromWChar(id.c_str()));
            volume = static_cast<bool>(m_fileSystem->getVolume(String::fromWChar(id.c_str())));
            volumeOfURI = static_cast<bool>(m_fileSystem->getVolumeFromURI(on(L"/Music/")));
        } catch (...) {
            // An exception that leaves a thread's function ends the whole program, so it is caught
            // here and checked after the join.
            threw = true;
        }
    }).join();
    EXPECT_FALSE(threw);
    EXPECT_FALSE(isVolume);
    EXPECT_FALSE(volume);
    EXPECT_FALSE(volumeOfURI);
    m_wmdm.clearFailures();
    // The failed lookups must not have changed the file system: on the first thread the volume is
    // found as before.
    EXPECT_TRUE(m_fileSystem->isVolumeID(String::fromWChar(id.c_str())));
}

TEST_F(CWMDFileSystemOperationsTest, SerialNumbersOnlyForTheVolumesOwnDevice) {
    P<IFileSystemVolume> volume = m_fileSystem->getVolumeFromURI(on(L"/Music/"));
    ASSERT_TRUE(volume);
    // Only the device in the URI matters; its path may differ from the one the volume was found
    // with.
    EXPECT_EQ(wideText(volume->getPhysicalSerialNumber(on(L"/"))), L"SN-7");
    // The scheme is checked first, then that there is a device id, then that it is the volume's
    // own. "#other" is not a listed device, yet it is reported as wrong and not as unknown.
    struct Case {
        const wchar_t* uri;
        const wchar_t* error;
    } cases[] = {
        {L"file:///C:/#x", L"Invalid URI scheme."},
        {L"Music/#x", L"Invalid URI scheme."},
        {L"wmd:///Music/", L"Unknown WMDM device."},
        {L"wmd:///#other", L"Wrong WMDM device."},
    };
    for (const Case& c : cases) {
        try {
            volume->getPhysicalSerialNumber(parsed(c.uri));
            // Reached when nothing was raised; the remaining cases still run.
            ADD_FAILURE() << c.uri;
        } catch (const CWMDError& error) {
            EXPECT_EQ(wideText(error.getMessage()), c.error) << c.uri;
            EXPECT_EQ(wideText(error.getType()), L"CWMDFileSystemVolume::getPhysicalSerialNumber");
        }
    }
    // Where the serial number raises for a URI without a device id, the search for its volume
    // simply gives null.
    EXPECT_EQ(m_fileSystem->getVolumeFromURI(parsed(L"wmd:///Music/")).get(), nullptr);
}

TEST_F(CWMDFileSystemOperationsTest, VolumeIdsOnlyForTheMediaPlayerScheme) {
    const std::vector<std::wstring> all{std::wstring(L"wmdfs:") + kPlayer};
    EXPECT_EQ(textsOf(m_fileSystem->getVolumeIDEnum(String(nullptr))), all);
    // The scheme is compared exactly: "wmd" gives the volumes and "WMD" gives none, although
    // supportsURI accepts a URI in capitals.
    EXPECT_EQ(textsOf(m_fileSystem->getVolumeIDEnum(String("wmd"))), all);
    for (const char* other : {"file", "WMD", ""})
        EXPECT_TRUE(textsOf(m_fileSystem->getVolumeIDEnum(String(other))).empty()) << other;
}

TEST_F(CWMDFileSystemOperationsTest, FreeSpace) {
    EXPECT_EQ(m_fileSystem->getAvailableSpaceInFolder(on(L"/Music/")), 4096u);
    // The root has no value set, and the other two URIs lead to no device. All three give the
    // largest 64-bit number, so a caller must not take it for real space.
    EXPECT_EQ(m_fileSystem->getAvailableSpaceInFolder(on(L"/")), ~static_cast<uint64_t>(0));
    EXPECT_EQ(m_fileSystem->getAvailableSpaceInFolder(parsed(L"Music/#x")), ~static_cast<uint64_t>(0));
    EXPECT_EQ(m_fileSystem->getAvailableSpaceInFolder(parsed(L"wmd:///Music/")), ~static_cast<uint64_t>(0));
}

TEST_F(CWMDFileSystemOperationsTest, ItemsAndListings) {
    // The scheme of a URI is matched in any case, and no device id is needed for the file system
    // to claim it.
    EXPECT_TRUE(m_fileSystem->supportsURI(parsed(L"WMD:/x")));
    EXPECT_FALSE(m_fileSystem->supportsURI(parsed(L"file:///C:/")));
    P<IFileObject> song = m_fileSystem->createFileObject(on(L"/Music/a.mp3"));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->getSize(), 3u);
    EXPECT_EQ(wideText(song->getURI()->toString()), uriOf(kPlayer, L"/Music/a.mp3"));
    P<IFileObjectCursor> music = m_fileSystem->createVirtualFolderContentsCursor(on(L"/Music/"));
    // The cursor starts before the first entry, so next has to succeed before a name can be read.
    ASSERT_TRUE(music && music->next());
    EXPECT_EQ(wideText(music->getName()), L"a.mp3");
    EXPECT_FALSE(m_fileSystem->isVirtualURI(on(L"/Music/")));
    EXPECT_EQ(m_fileSystem->createTraceFromRootEnum(on(L"/Music/")).get(), nullptr);

    // The first URI has no device id, the second names an unlisted device and the third has no
    // scheme. None of them raises: lookups give null and changes give false.
    for (const wchar_t* unresolved : {L"wmd:///Music/a.mp3", L"wmd:///Music/a.mp3#nothing", L"Music/a.mp3#x"}) {
        EXPECT_EQ(m_fileSystem->createFileObject(parsed(unresolved)).get(), nullptr) << unresolved;
        EXPECT_EQ(m_fileSystem->createFolderContentsCursor(parsed(unresolved), String(nullptr)).get(), nullptr);
        EXPECT_FALSE(m_fileSystem->deleteFile(parsed(unresolved), false)) << unresolved;
        // Passing true asks for an error when the folder exists; a URI that cannot be resolved
        // still gives plain false.
        EXPECT_FALSE(m_fileSystem->createFolder(parsed(unresolved), true)) << unresolved;
    }
    EXPECT_EQ(m_fileSystem->createFileObject(nullptr).get(), nullptr);
}

TEST_F(CWMDFileSystemOperationsTest, Deletes) {
    m_wmdm.addFolder(kPlayer, L"/Music/Full");
    m_wmdm.addFile(kPlayer, L"/Music/Full/b.mp3", "b");
    // The folder holds b.mp3, so deleteFolder refuses and leaves it in place. Deleting it with its
    // content takes deleteNonEmptyFolder.
    EXPECT_FALSE(m_fileSystem->deleteFolder(on(L"/Music/Full/"), false));
    EXPECT_TRUE(m_wmdm.hasStorage(kPlayer, L"/Music/Full"));
    EXPECT_TRUE(m_fileSystem->deleteNonEmptyFolder(on(L"/Music/Full/"), true));
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/Full"));
    EXPECT_TRUE(m_fileSystem->deleteFile(on(L"/Music/a.mp3"), true));
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/a.mp3"));
}

TEST_F(CWMDFileSystemOperationsTest, AnExistingFolderIsAnErrorOnlyWhenAskedFor) {
    // With false, an existing folder is reported by the return value alone, in the same way as a
    // folder that could not be made.
    EXPECT_FALSE(m_fileSystem->createFolder(on(L"/Music/"), false));
    try {
        m_fileSystem->createFolder(on(L"/Music/"), true);
        // Ends the test if nothing was raised, which would otherwise go unnoticed.
        FAIL();
    } catch (const CWMDError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"The folder does already exist.");
        EXPECT_EQ(wideText(error.getType()), L"CWMDFileSystem::createFolder");
    }
    // Asking for the error does not get in the way of making a folder that is really new.
    EXPECT_TRUE(m_fileSystem->createFolder(on(L"/Music/New/"), true));
    EXPECT_TRUE(m_wmdm.hasStorage(kPlayer, L"/Music/New"));
}

TEST_F(CWMDFileSystemOperationsTest, TheIconIsTheStockIcon4AndThereIsNoFileInformation) {
    // Compared with what the icon factory returns for index 4, so the test does not depend on how
    // that URI is spelled.
    EXPECT_EQ(wideText(m_fileSystem->getIconURI()->toString()),
              wideText(getGlobalInstance<IIconFactory>()->getStockIconURI(4)->toString()));
    EXPECT_THROW(m_fileSystem->getFileInformation(on(L"/Music/a.mp3")), CMethodNotImplementedError);
}

TEST_F(CWMDFileSystemOperationsTest, EveryDeviceObjectIsReleasedWithTheFileSystem) {
    // The results are dropped at once. The point is that the objects opened for them on the device
    // are given back as well.
    m_fileSystem->createFileObject(on(L"/Music/a.mp3"));
    m_fileSystem->getVolume(String(kPlayer));
    // Cleared before the checks, because the sink and the device manager objects are held until
    // the file system is destroyed.
    m_fileSystem = nullptr;
    EXPECT_EQ(m_wmdm.advisedSinks(), 0);
    EXPECT_TRUE(allReleased());
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
