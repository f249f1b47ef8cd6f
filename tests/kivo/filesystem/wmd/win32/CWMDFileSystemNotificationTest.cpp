// Device messages as the simulated device manager sends them from its own
// thread, the listeners that hear them there, and the sink's detachment
// when the file system goes, from whichever thread.
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

#include "kivo/IString.h"
#include "kivo/TestText.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/filesystem/wmd/win32/CRecordingVolumeListener.h"
#include "kivo/filesystem/wmd/win32/CWMDMNotification.h"
#include "kivo/filesystem/wmd/win32/SimulatedWmdmTest.h"

#include <objbase.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::kPlayer;
using test::kStick;
using test::wideText;
using Heard = std::vector<std::wstring>;

// The listener is told of a volume by its root URI, so the expected texts are built from the
// device id with the path "/".
std::wstring rootOf(const wchar_t* id) {
    return wideText(makeDeviceURI(String(id), String("/"), String(nullptr))->toString());
}

// The wording has to match what CRecordingVolumeListener writes down, as the tests compare whole
// texts.
std::wstring added(const wchar_t* id) {
    return L"added " + rootOf(id);
}

std::wstring removed(const wchar_t* id) {
    return L"removed " + rootOf(id);
}

class CWMDFileSystemNotificationTest : public test::SimulatedWmdmTest {
protected:
    // The file system is made directly rather than taken from getGlobalInstance, so a test can
    // destroy it by clearing m_fileSystem.
    CWMDFileSystemNotificationTest()
        : m_fileSystem(make<CWMDFileSystem>()), m_listener(make<test::CRecordingVolumeListener>()) {
        m_fileSystem->addOwnedVolumeListener(m_listener);
    }
    // Clearing it here lets the file system go while the listener member and the simulator in the
    // base class still exist. Left to the members' own destruction, m_listener would be released
    // first.
    ~CWMDFileSystemNotificationTest() override { m_fileSystem = nullptr; }

    // Collects the ids up to the first index without a device. Hidden plain drives are included,
    // unlike in getDeviceCount.
    std::vector<std::wstring> listed() {
        std::vector<std::wstring> ids;
        for (int index = 0;; ++index) {
            P<IWMDevice> device = m_fileSystem->getDevice(index);
            if (!device)
                return ids;
            ids.push_back(wideText(device->getId()));
        }
    }

    P<CWMDFileSystem> m_fileSystem;
    P<test::CRecordingVolumeListener> m_listener;
};

TEST_F(CWMDFileSystemNotificationTest, AnArrivingPlayerIsListedAndAnnounced) {
    // The file system has advised its sink while being constructed; without it none of the
    // messages below would arrive.
    EXPECT_EQ(m_wmdm.advisedSinks(), 1);
    m_wmdm.plugDevice(kPlayer);
    // The result is read without waiting, so the test relies on plugDevice returning after the
    // message has been handled.
    EXPECT_EQ(m_listener->heard(), Heard{added(kPlayer)});
    // The cast gives the address of the IFileSystem part, which is the pointer that listeners
    // receive and may differ from that of the whole object.
    EXPECT_EQ(m_listener->lastFileSystem(), static_cast<IFileSystem*>(m_fileSystem.get()));
    EXPECT_EQ(listed(), std::vector<std::wstring>{kPlayer});
    EXPECT_EQ(m_fileSystem->getDeviceCount(), 1);
}

TEST_F(CWMDFileSystemNotificationTest, AHiddenPlainDriveIsListedButNotAnnouncedItsRemovalIs) {
    m_wmdm.plugDevice(kStick);
    EXPECT_TRUE(m_listener->heard().empty());
    // Hiding affects the count and the announcement, not the list: getDevice(0) still returns the
    // stick.
    EXPECT_EQ(m_fileSystem->getDeviceCount(), 0);
    EXPECT_EQ(listed(), std::vector<std::wstring>{kStick});
    m_wmdm.unplugDevice(kStick);
    // Hiding does not hold back a removal, so a listener can hear of the removal of a volume whose
    // arrival it was not told about.
    EXPECT_EQ(m_listener->heard(), Heard{removed(kStick)});
    EXPECT_TRUE(listed().empty());

    // The setting is read when a device arrives, so it applies to the next plug without a new file
    // system.
    m_fileSystem->setHideMassStorageDevices(false);
    m_wmdm.plugDevice(kStick);
    // The listener keeps everything it heard, so the earlier removal comes first. The extra
    // parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(m_listener->heard(), (Heard{removed(kStick), added(kStick)}));
}

TEST_F(CWMDFileSystemNotificationTest, RemovalsAreAnnouncedAlsoForUnlistedNames) {
    // No device with this name was ever listed; the announced URI is built from the name in the
    // message alone.
    m_wmdm.sendMessage(WMDM_MSG_DEVICE_REMOVAL, L"never#seen#x#1");
    EXPECT_EQ(m_listener->heard(), Heard{removed(L"never#seen#x#1")});
}

TEST_F(CWMDFileSystemNotificationTest, ADeviceThatArrivesTwiceIsListedTwice) {
    m_wmdm.plugDevice(kPlayer);
    m_wmdm.plugDevice(kPlayer);
    EXPECT_EQ(listed(), (std::vector<std::wstring>{kPlayer, kPlayer}));
    // One removal takes out one entry: two arrivals less one removal leave a single kPlayer.
    m_wmdm.sendMessage(WMDM_MSG_DEVICE_REMOVAL, kPlayer);
    EXPECT_EQ(listed(), std::vector<std::wstring>{kPlayer});
}

TEST_F(CWMDFileSystemNotificationTest, AnUnreachableArrivalIsNeitherListedNorAnnounced) {
    // The message names a device that the simulator does not have, so there is nothing to open and
    // list.
    m_wmdm.sendMessage(WMDM_MSG_DEVICE_ARRIVAL, L"not#connected#x#1");
    // Media messages and types outside the four known ones, here 4 and 0xFFFFFFFF, must leave both
    // the list and the listeners untouched.
    for (DWORD type : std::vector<DWORD>{WMDM_MSG_MEDIA_ARRIVAL, WMDM_MSG_MEDIA_REMOVAL, 4, 0xFFFFFFFF})
        m_wmdm.sendMessage(type, kPlayer);
    EXPECT_TRUE(m_listener->heard().empty());
    EXPECT_TRUE(listed().empty());
}

TEST_F(CWMDFileSystemNotificationTest, AFailingListenerKeepsTheOthersFromNothing) {
    // One method throws a std::exception and the other a plain int, so a handler for
    // std::exception alone would not be enough.
    struct Failing : CObject, virtual IFileSystemVolumeListener {
        void onVolumeAdded(IFileSystem*, const IURI*) override { throw std::runtime_error("listener"); }
        void onVolumeRemoved(IFileSystem*, const IURI*) override { throw 1; }
    };
    P<Failing> failing = make<Failing>();
    P<test::CRecordingVolumeListener> later = make<test::CRecordingVolumeListener>();
    // Taken off before the first message, which is why it must have heard nothing at the end.
    m_fileSystem->removeVolumeListener(m_listener);
    // Added ahead of the recording listener, so that an exception ending the round of calls would
    // keep the later one from hearing.
    m_fileSystem->addVolumeListener(failing);
    m_fileSystem->addVolumeListener(later);
    m_wmdm.plugDevice(kPlayer);
    m_wmdm.unplugDevice(kPlayer);
    EXPECT_EQ(later->heard(), (Heard{added(kPlayer), removed(kPlayer)}));
    EXPECT_TRUE(m_listener->heard().empty());
    m_fileSystem->removeVolumeListener(failing);
    m_fileSystem->removeVolumeListener(later);
}

TEST_F(CWMDFileSystemNotificationTest, TheSinkAnswersEveryMessageWithSOk) {
    // The arrival is written down before the throw, which shows both that the handler was called
    // and that its exception did not leave WMDMMessage.
    struct Raising : CObject, virtual IWMDMNotificationHandler {
        std::vector<std::wstring> heard;
        void deviceArrived(String name) override { heard.push_back(L"arrived " + wideText(name)); throw 1; }
        void deviceRemoved(String name) override { heard.push_back(L"removed " + wideText(name)); }
        void mediaArrived(String name) override { heard.push_back(L"media arrived " + wideText(name)); }
        void mediaRemoved(String name) override { heard.push_back(L"media removed " + wideText(name)); }
    };
    P<Raising> handler = make<Raising>();
    // The sink starts with one reference, held by this plain pointer and given up by the last
    // Release of the test.
    auto sink = new CWMDMNotification(handler, true);
    // Of the six types, four reach the handler. The types 4 and 5 get S_OK as well, but leave no
    // entry.
    for (DWORD type = 0; type < 6; ++type)
        EXPECT_EQ(sink->WMDMMessage(type, L"x"), S_OK) << type;
    // A null name reaches the handler as empty text, hence the bare "removed " as the fifth entry.
    EXPECT_EQ(sink->WMDMMessage(WMDM_MSG_DEVICE_REMOVAL, nullptr), S_OK);
    EXPECT_EQ(handler->heard,
              (std::vector<std::wstring>{L"arrived x", L"removed x", L"media arrived x", L"media removed x", L"removed "}));

    IUnknown* unknown = nullptr;
    IWMDMNotification* notification = nullptr;
    EXPECT_EQ(sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(sink->QueryInterface(IID_IWMDMNotification, reinterpret_cast<void**>(&notification)), S_OK);
    // It starts out non-null, pointing at itself, so the null found afterwards must have been
    // written by the refused QueryInterface.
    void* other = &other;
    EXPECT_EQ(sink->QueryInterface(IID_IWMDMProgress, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // Each successful QueryInterface added a reference. Both have to go before the final Release
    // can return 0.
    unknown->Release();
    notification->Release();

    // Once detached, the sink still answers S_OK but no longer calls the handler, so the count
    // stays at 5.
    sink->detach();
    EXPECT_EQ(sink->WMDMMessage(WMDM_MSG_DEVICE_REMOVAL, L"late"), S_OK);
    EXPECT_EQ(handler->heard.size(), 5u);
    EXPECT_EQ(sink->Release(), 0u);
}

// A handler of one sink that detaches a second sink, whose message another
// thread is handling, waits until that handler has returned.
TEST_F(CWMDFileSystemNotificationTest, DetachingAnotherSinkWaitsForItsMessageOnAnotherThread) {
    // The arrival runs a function set later, because each handler needs the sinks and flags that
    // the test creates around it.
    struct Arrival : CObject, virtual IWMDMNotificationHandler {
        std::function<void()> arrived;
        void deviceArrived(String) override { arrived(); }
        void deviceRemoved(String) override {}
        void mediaArrived(String) override {}
        void mediaRemoved(String) override {}
    };
    std::mutex mutex;
    std::condition_variable changed;
    // Shared by three threads; all five are read and written under the mutex.
    bool entered = false, release = false, finished = false, detached = false, finishedWhenDetached = false;

    P<Arrival> second = make<Arrival>();
    auto secondSink = new CWMDMNotification(second, false);
    second->arrived = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        // The wait gives the mutex back while it sleeps, so the test stays inside this handler
        // without blocking the other threads.
        changed.wait(lock, [&] { return release; });
        finished = true;
    };
    P<Arrival> first = make<Arrival>();
    auto firstSink = new CWMDMNotification(first, false);
    first->arrived = [&] {
        // Called before the mutex is taken: the second handler needs it to finish, so a detach
        // that waits while holding it would deadlock.
        secondSink->detach();
        std::lock_guard<std::mutex> lock(mutex);
        // Records whether the second handler was done at the moment detach returned, which is what
        // the test is about.
        finishedWhenDetached = finished;
        detached = true;
        changed.notify_all();
    };

    std::thread handling([&] { secondSink->WMDMMessage(WMDM_MSG_DEVICE_ARRIVAL, L"second"); });
    std::unique_lock<std::mutex> lock(mutex);
    // The second handler must be running before the detach starts, or there would be nothing to
    // wait for.
    changed.wait(lock, [&] { return entered; });
    std::thread detaching([&] { firstSink->WMDMMessage(WMDM_MSG_DEVICE_ARRIVAL, L"first"); });
    // A detach that does not wait returns while the second handler is held.
    changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return detached; });
    // If detach waits, the 300 ms run out with detached still false and the release lets both
    // threads go on. If it did not wait, finishedWhenDetached would already be fixed as false.
    release = true;
    changed.notify_all();
    // Both threads still need the mutex to finish, so joining them with it locked would hang.
    lock.unlock();
    detaching.join();
    handling.join();
    EXPECT_TRUE(finishedWhenDetached);
    // Released after both threads have been joined, when no call on either sink can still be
    // running.
    firstSink->Release();
    secondSink->Release();
}

TEST_F(CWMDFileSystemNotificationTest, DestroyedOnAnotherThreadItStillUnadvises) {
    // The lambda clears the last reference, so the destructor runs on the new thread. The join
    // makes its effects visible here.
    std::thread([&] { m_fileSystem = nullptr; }).join();
    EXPECT_EQ(m_wmdm.advisedSinks(), 0);
    m_wmdm.plugDevice(kPlayer);
    EXPECT_TRUE(m_listener->heard().empty());
}

// The device manager keeps the sink; its messages reach no destroyed file system.
TEST_F(CWMDFileSystemNotificationTest, ASinkThatStaysAdvisedReachesNoOne) {
    // With Unadvise failing, the device manager keeps its sink, so the only protection left is
    // that the sink has been detached from the file system.
    m_wmdm.failCall(L"IConnectionPoint::Unadvise", E_FAIL);
    m_fileSystem = nullptr;
    EXPECT_EQ(m_wmdm.advisedSinks(), 1);
    m_wmdm.plugDevice(kPlayer);
    m_wmdm.unplugDevice(kPlayer);
    EXPECT_TRUE(m_listener->heard().empty());
}

// COM is left alone on a thread that did not initialise it for the file system.
TEST_F(CWMDFileSystemNotificationTest, DestroyingOnAnotherThreadLeavesThatThreadsComInitialised) {
    // Starts as a failure, so the last check cannot pass by accident if the thread does not get
    // that far.
    HRESULT again = E_FAIL;
    std::thread([&] {
        HRESULT own = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        m_fileSystem = nullptr;
        // CoInitializeEx returns S_FALSE on a thread where COM is already initialised. Had the
        // destructor uninitialised it, this call would return S_OK.
        again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // Balances the second initialisation; the first one is undone only if it succeeded, since
        // a failed CoInitializeEx must not be paired with CoUninitialize.
        CoUninitialize();
        if (SUCCEEDED(own))
            CoUninitialize();
    }).join();
    EXPECT_EQ(again, S_FALSE);
}

TEST_F(CWMDFileSystemNotificationTest, AListenerThatDropsTheLastReferenceDuringAnAnnouncement) {
    struct Dropping : CObject, virtual IFileSystemVolumeListener {
        // Points at the fixture's own reference, so the listener can drop it from inside the call.
        P<CWMDFileSystem>* fileSystem = nullptr;
        void onVolumeAdded(IFileSystem*, const IURI*) override { *fileSystem = nullptr; }
        void onVolumeRemoved(IFileSystem*, const IURI*) override {}
    };
    P<Dropping> dropping = make<Dropping>();
    dropping->fileSystem = &m_fileSystem;
    m_fileSystem->addOwnedVolumeListener(dropping);
    // The last outside reference goes while the file system is still announcing the volume, so it
    // has to stay usable until the announcement is over.
    m_wmdm.plugDevice(kPlayer);
    EXPECT_EQ(m_fileSystem.get(), nullptr);
    // Destruction that starts inside a message must still end with the sink unadvised.
    EXPECT_EQ(m_wmdm.advisedSinks(), 0);
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
