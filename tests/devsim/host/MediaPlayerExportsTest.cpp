// The media-player exports of the test build, where the simulated Media
// Device Manager stands behind the device seam: the file system is made,
// joins the manager, lists the scripted players, reaches their storages by
// "wmd" URIs and "wmdfs:" ids, and hears them come and go.
#include "capi/HostTestSupport.h"
#include "devsim/DeviceSimulatorExports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {
namespace test {
namespace {

// The serial part reads 0000ABC123, while the volume is expected to report ABC123, without the
// leading zeros.
const wchar_t* const kPlayer = L"\\\\?\\usb#vid_0001&pid_0002#0000ABC123#{f33fdc04-d1ac-4e8e-9a30-19bbd4b108ae}";
// A USBSTOR volume. It is scripted from the start, but the tests expect it to be missing from the
// roots and volume ids while its removal is still announced.
const wchar_t* const kStick = L"\\\\?\\STORAGE#Volume#_??_USBSTOR#Disk&Ven_Maker#0001#{53f5630d-b6bf-11d0-94f2}";

std::wstring uriOf(const wchar_t* path, const wchar_t* deviceId) {
    Handle uri(KIVO_IURI_CreateUri4(L"wmd", path, L"", nullptr, nullptr, nullptr, deviceId));
    return takeHandleText(KIVO_IURI_toString(uri.get()));
}

// Global because the callbacks get no context pointer. It is compared as a whole, so an extra or
// misplaced event fails the test too.
std::vector<std::wstring> g_volumes;

void KIVO_CALL volumeAdded(const wchar_t* root) {
    g_volumes.push_back(std::wstring(L"added ") + root);
}

void KIVO_CALL volumeRemoved(const wchar_t* root) {
    g_volumes.push_back(std::wstring(L"removed ") + root);
}

class MediaPlayerExports : public ::testing::Test {
protected:
    // Scripts the devices before a test registers the file system, which enumerates them while it
    // is being made.
    MediaPlayerExports() : m_wmdm(kivoSimulatedWmdm()) {
        m_wmdm->addDevice(kPlayer);
        m_wmdm->setDeviceName(kPlayer, L"Player");
        m_wmdm->addFolder(kPlayer, L"/Music");
        m_wmdm->addFile(kPlayer, L"/Music/a.mp3", "abc");
        m_wmdm->addDevice(kStick);
    }
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    CWmdmSimulator* m_wmdm;
};

TEST_F(MediaPlayerExports, RegisteringListsTheScriptedPlayers) {
    EXPECT_EQ(KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(), 1);
    EXPECT_TRUE(hasNoLastError());
    Handle player(KIVO_FileSystemCreateWmdWin32());
    ASSERT_EQ(KIVO_ImageObject_IsValid(player.get()), 1);
    Handle roots(KIVO_FileSystemCreateRootURIEnum(player.get()));
    EXPECT_EQ(takeText(KIVO_FileSystemGetNextRootUri(roots.get())), uriOf(L"/", kPlayer));
    // Two devices are scripted, but the player's root is the only one; the stick is left out. The
    // volume ids below follow the same rule.
    EXPECT_EQ(KIVO_EnumHasMore(roots.get()), 0);

    Handle ids(KIVO_FileSystemManagerGetVolumeIDEnum(L"wmd"));
    EXPECT_EQ(takeText(KIVO_FileSystemGetNextVolumeID(ids.get())), std::wstring(L"wmdfs:") + kPlayer);
    EXPECT_EQ(KIVO_EnumHasMore(ids.get()), 0);
    // Registering and then creating gives one shared file system, so only one sink is advised.
    EXPECT_EQ(m_wmdm->advisedSinks(), 1);
}

TEST_F(MediaPlayerExports, TheManagerReachesStoragesAndVolumes) {
    ASSERT_EQ(KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(), 1);
    Handle song(KIVO_FileSystemManagerGetFileObject(uriOf(L"/Music/a.mp3", kPlayer).c_str()));
    ASSERT_NE(song.get(), nullptr) << LastError().message.str();
    EXPECT_EQ(takeText(KIVO_FileObjectGetName(song.get())), L"a.mp3");

    // A null pattern is accepted and lists the whole folder.
    Handle music(KIVO_FileSystemManagerCreateFolderContentsCursor(uriOf(L"/Music/", kPlayer).c_str(), nullptr));
    ASSERT_NE(music.get(), nullptr) << LastError().message.str();
    EXPECT_EQ(KIVO_FileObjectCursorNext(music.get()), 1);
    EXPECT_EQ(takeText(KIVO_FileObjectGetName(music.get())), L"a.mp3");
    EXPECT_EQ(KIVO_FileObjectCursorNext(music.get()), 0);

    // The prefix is written in capitals here, while the enumeration returns "wmdfs:"; the lookup
    // must not depend on its case.
    Handle volume(KIVO_FileSystemManagerGetVolume((std::wstring(L"WMDFS:") + kPlayer).c_str()));
    ASSERT_NE(volume.get(), nullptr) << LastError().message.str();
    EXPECT_EQ(takeText(KIVO_FileSystemVolumeGetLabel(volume.get())), L"Player");
    EXPECT_EQ(takeText(KIVO_FileSystemVolumeGetPhysicalSerialNumber(volume.get(), uriOf(L"/", kPlayer).c_str())),
              L"ABC123");
    // A volume answers only for its own device. A root URI with another device id gives a null
    // text and sets the last error.
    EXPECT_EQ(takeText(KIVO_FileSystemVolumeGetPhysicalSerialNumber(volume.get(), L"wmd:///#other")), kNullText);
    EXPECT_EQ(LastError().message.str(), L"Wrong WMDM device.");
}

TEST_F(MediaPlayerExports, ArrivalsAndRemovalsReachTheManagersVolumeListeners) {
    // The listener comes first and the file system joins later, so the manager must connect the
    // two itself.
    KIVO_HANDLE listener = KIVO_FileSystemManagerAddVolumeListener(volumeAdded, volumeRemoved);
    ASSERT_EQ(KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(), 1);
    const wchar_t* other = L"\\\\?\\usb#vid_0003&pid_0004#SN2#{f33fdc04-d1ac-4e8e-9a30-19bbd4b108ae}";
    m_wmdm->plugDevice(other);
    // The stick was there before the file system was made and never appeared among the roots, yet
    // its removal reaches the listener.
    m_wmdm->unplugDevice(kStick);
    m_wmdm->unplugDevice(other);
    // Three changes make three entries in the same order, compared without a wait in between. Each
    // call must therefore have delivered its event when it returns.
    const std::vector<std::wstring> expected = {L"added " + uriOf(L"/", other), L"removed " + uriOf(L"/", kStick),
                                                L"removed " + uriOf(L"/", other)};
    EXPECT_EQ(g_volumes, expected);
    EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(listener), 1);
}

TEST_F(MediaPlayerExports, TheCleanupUnadvisesAndAFailedConstructionIsTheRequestersError) {
    ASSERT_EQ(KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(), 1);
    KIVO_CleanupGlobalInstances();
    // The cleanup has to withdraw the sink, or the device manager would keep a reference to a file
    // system that is gone.
    EXPECT_EQ(m_wmdm->advisedSinks(), 0);

    // Fails the very next enumeration and only that one, which hits the constructor while it
    // builds its device list.
    m_wmdm->failCall(L"IWMDeviceManager2::EnumDevices2", E_FAIL, 0, 1);
    EXPECT_EQ(KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(), 0);
    LastError failure;
    EXPECT_EQ(failure.type.str(), L"CWMDFileSystem::InitDeviceList::EnumDevices");
    // Compared as a prefix, because a line number follows and would change with the library's
    // source.
    EXPECT_EQ(failure.message.str().rfind(L"Cannot get a WMDM device enumerator.\nLine: ", 0), 0u);
    EXPECT_EQ(m_wmdm->advisedSinks(), 0);
    // The failure is used up and no broken instance was kept, so the next request makes a new file
    // system.
    EXPECT_EQ(KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(), 1);
}

} // namespace
} // namespace test
} // namespace kivo
