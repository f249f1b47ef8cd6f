// Device arrival and removal as the simulated service sends them: plugging
// from the thread that made the file system calls its window at once.
#include "kivo/imaging/win32/CImaging.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IString.h"
#include "kivo/TestText.h"
#include "kivo/imaging/IImagingDevice.h"
#include "kivo/imaging/win32/CRecordingImagingListener.h"
#include "kivo/imaging/win32/CTestImaging.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/MessagePump.h"

#include <dbt.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::kCamera;
using test::kPhone;
using test::kStick;
using test::wideText;
using Calls = std::vector<std::wstring>;

// The device's root URI as text, as the added and removed entries of the recording listener show
// it.
std::wstring rootOf(const wchar_t* id) {
    return wideText(makeDeviceURI(String("/"), String(id))->toString());
}

// What the recording listener notes for one announced arrival: the device event first, then the
// volume event. Comparing the whole list catches a missing half as well as a swapped order.
Calls arrivalOf(const wchar_t* id) {
    return {std::wstring(L"connected ") + id, L"added " + rootOf(id)};
}

Calls removalOf(const wchar_t* id) {
    return {std::wstring(L"disconnected ") + id, L"removed " + rootOf(id)};
}

// Takes the first list by value, so it can grow and be returned without changing the caller's.
Calls operator+(Calls first, const Calls& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Holds an imaging object and one recording listener that is registered both for device events and
// for volume events. takeCalls hands over what was recorded since the last take, so a test can
// check each step by itself.
class CImagingArrivalTest : public test::SimulatedWpdTest {
protected:
    CImagingArrivalTest()
        : m_imaging(make<test::CTestImaging>()), m_listener(make<test::CRecordingImagingListener>()) {
        m_imaging->addEventListener(m_listener, true);
        m_imaging->addOwnedVolumeListener(m_listener);
    }
    // The imaging object goes before the factory is cleaned up. Both happen while the simulated
    // service m_wpd still exists, since members of the base class are destroyed after this
    // destructor has run.
    ~CImagingArrivalTest() override {
        m_imaging = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    P<test::CTestImaging> m_imaging;
    P<test::CRecordingImagingListener> m_listener;
};

// No messages are pumped between plugging and checking, so the announcement must be complete when
// plugDevice returns.
TEST_F(CImagingArrivalTest, AnArrivalIsAnnouncedToDeviceListenersThenVolumeListenersAtOnce) {
    m_wpd.plugDevice(kPhone);
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kPhone));
    EXPECT_EQ(m_imaging->getDeviceCount(), 1);

    m_wpd.unplugDevice(kPhone);
    EXPECT_EQ(m_listener->takeCalls(), removalOf(kPhone));
    EXPECT_EQ(m_imaging->getDeviceCount(), 0);
    // An index past the end of the list gives null, not an error.
    EXPECT_EQ(m_imaging->getDevice(0).get(), nullptr);
}

TEST_F(CImagingArrivalTest, ListenersAreToldInTheOrderAdded) {
    P<test::CRecordingImagingListener> second = make<test::CRecordingImagingListener>();
    m_imaging->addEventListener(second, false);
    m_wpd.plugDevice(kPhone);
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kPhone));
    // The second listener was not added for volumes, so the added entry is not expected of it.
    EXPECT_EQ(second->takeCalls(), Calls{std::wstring(L"connected ") + kPhone});
    m_imaging->removeEventListener(second);
}

// A hidden drive is left out of getDeviceCount but is still in the list: the count is 0 while
// getDevice(0) returns the stick. Listeners must therefore cope with a removal whose arrival they
// were never told of.
TEST_F(CImagingArrivalTest, AHiddenPlainDriveArrivesUnannouncedButItsRemovalIsAnnounced) {
    m_wpd.plugDevice(kStick);
    EXPECT_TRUE(m_listener->takeCalls().empty());
    EXPECT_EQ(m_imaging->getDeviceCount(), 0);
    EXPECT_EQ(wideText(m_imaging->getDevice(0)->getId()), kStick);

    m_wpd.unplugDevice(kStick);
    EXPECT_EQ(m_listener->takeCalls(), removalOf(kStick));
    EXPECT_EQ(m_imaging->getDevice(0).get(), nullptr);

    m_imaging->setHideMassStorageDevices(false);
    m_wpd.plugDevice(kStick);
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kStick));
}

// Arrivals are not checked for duplicates: the same id plugged twice makes two entries, and the
// count is 2.
TEST_F(CImagingArrivalTest, ASecondArrivalOfAListedDeviceListsAndAnnouncesItAgain) {
    m_wpd.plugDevice(kPhone);
    m_wpd.plugDevice(kPhone);
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kPhone) + arrivalOf(kPhone));
    EXPECT_EQ(m_imaging->getDeviceCount(), 2);
}

TEST_F(CImagingArrivalTest, OtherMessagesAndBroadcastsAreIgnored) {
    // A device message that is acted on refreshes the device list, so an unchanged count shows
    // that none of the five messages below got that far.
    int refreshes = m_wpd.callCount(L"IPortableDeviceManager::RefreshDeviceList");
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1 << 4;
    m_imaging->onMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
    m_imaging->onMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
    // Zero stands where the broadcast pointer would be, so the handler has to test it before it
    // reads the header.
    m_imaging->onMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    m_imaging->onMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    m_imaging->onMessage(WM_TIMER, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
    EXPECT_EQ(m_wpd.callCount(L"IPortableDeviceManager::RefreshDeviceList"), refreshes);
    EXPECT_TRUE(m_listener->takeCalls().empty());
}

TEST_F(CImagingArrivalTest, AnArrivalThatFailsIsDroppedQuietly) {
    // The last two numbers say how many calls pass first and how many fail after them. With 0 and
    // 1 the phone's arrival meets the failure and the camera's later one does not.
    m_wpd.failCall(L"IPortableDeviceManager::RefreshDeviceList", E_FAIL, 0, 1);
    m_wpd.plugDevice(kPhone);
    EXPECT_TRUE(m_listener->takeCalls().empty());
    EXPECT_EQ(m_imaging->getDeviceCount(), 0);
    // A listener that raises stops the announcement there.
    m_listener->raiseOnArrivalOf = kCamera;
    m_wpd.plugDevice(kCamera);
    EXPECT_EQ(m_listener->takeCalls(), Calls{std::wstring(L"connected ") + kCamera});
    // The raise does not take the camera off the list: it counts as a device although its added
    // event was never sent.
    EXPECT_EQ(m_imaging->getDeviceCount(), 1);
}

TEST_F(CImagingArrivalTest, ARemovalOfAnUnknownDeviceAnnouncesNothing) {
    // The camera is put into the service without being plugged, so the removal names a device that
    // was never listed. That is no error, and the debug output stays empty.
    m_wpd.addDevice(kCamera);
    m_wpd.unplugDevice(kCamera);
    EXPECT_TRUE(m_listener->takeCalls().empty());
    EXPECT_TRUE(m_imaging->debugOutput.empty());
}

TEST_F(CImagingArrivalTest, AFailedRemovalIsWrittenToTheDebuggerAfterTheDeviceIsDropped) {
    m_wpd.plugDevice(kPhone);
    // Drops the record of the arrival, so that the check below sees the removal alone.
    m_listener->takeCalls();
    m_wpd.failCall(L"IPortableDeviceManager::RefreshDeviceList", E_FAIL, 0, 1);
    // The refresh fails during the removal, so no listener is told. The count must be 0 all the
    // same, or a device that is gone would stay in the list.
    m_wpd.unplugDevice(kPhone);
    EXPECT_TRUE(m_listener->takeCalls().empty());
    EXPECT_EQ(m_imaging->getDeviceCount(), 0);
    ASSERT_EQ(m_imaging->debugOutput.size(), 1u);
    EXPECT_EQ(m_imaging->debugOutput[0].find(L"kivo::CImaging -> Error on remove device: "
                                             L"error while refreshing the device list during disconnectLine: "),
              0u);
}

// Setting now and calling tick replace waiting for the clock and the timer. Switching the deferral
// on creates the timer, and the first held arrival starts it. With the arrival held at T, the tick
// at T + 499 announces nothing and the one at T + 500 does.
TEST_F(CImagingArrivalTest, AHeldArrivalWaitsForTheFirstTickAtLeastFiveHundredMicrosecondsLater) {
    m_imaging->setDeferConnectNotifications(true);
    P<kivo::win32::CWindowTimer> timer = m_imaging->getArrivalTimer();
    ASSERT_NE(timer.get(), nullptr);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(timer->getInterval(), 250);

    m_wpd.plugDevice(kPhone);
    EXPECT_TRUE(m_listener->takeCalls().empty());
    EXPECT_TRUE(timer->isRunning());
    m_imaging->now += 499;
    m_imaging->tick();
    EXPECT_TRUE(m_listener->takeCalls().empty());
    m_imaging->now += 1;
    m_imaging->tick();
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kPhone));
    EXPECT_TRUE(timer->isRunning());
    // The first tick with nothing held stops the timer.
    m_imaging->tick();
    EXPECT_FALSE(timer->isRunning());
    EXPECT_TRUE(m_listener->takeCalls().empty());
}

TEST_F(CImagingArrivalTest, TheWindowTimerAnnouncesAHeldArrival) {
    m_imaging->now = -1;
    m_imaging->setDeferConnectNotifications(true);
    m_wpd.plugDevice(kPhone);
    Calls calls;
    // Nothing here calls tick, so the announcement has to come from the timer's messages while
    // they are pumped. takeCalls empties the record, so the result is kept in calls for the check
    // after the loop.
    EXPECT_TRUE(test::pumpUntil([&] {
        calls = m_listener->takeCalls();
        return !calls.empty();
    }));
    EXPECT_EQ(calls, arrivalOf(kPhone));
}

TEST_F(CImagingArrivalTest, ARemovalBeforeTheTickDropsTheHeldArrivalAndIsAnnounced) {
    m_imaging->setDeferConnectNotifications(true);
    m_wpd.plugDevice(kPhone);
    m_wpd.plugDevice(kCamera);
    // The removal is announced at once even with the deferral on, and it takes the phone out of
    // the held arrivals. The later tick therefore finds the camera alone.
    m_wpd.unplugDevice(kPhone);
    EXPECT_EQ(m_listener->takeCalls(), removalOf(kPhone));
    m_imaging->now += 1000;
    m_imaging->tick();
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kCamera));
}

// Both arrivals are held with the same time. A store keyed by time alone would lose one of them,
// and the order of plugging has to survive as well.
TEST_F(CImagingArrivalTest, ArrivalsOfTheSameMicrosecondAreAllAnnounced) {
    m_imaging->setDeferConnectNotifications(true);
    m_wpd.plugDevice(kPhone);
    m_wpd.plugDevice(kCamera);
    m_imaging->now += 500;
    m_imaging->tick();
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kPhone) + arrivalOf(kCamera));
}

// The phone is held at T and the camera at T + 1, so both are due at T + 1001. The listener raises
// on the phone's connected event, which leaves out its added event; tick swallows the error and
// goes on to the camera. The second tick shows that the phone is not tried again.
TEST_F(CImagingArrivalTest, AHeldArrivalThatFailsIsDroppedAndTheOthersAnnounced) {
    m_imaging->setDeferConnectNotifications(true);
    m_listener->raiseOnArrivalOf = kPhone;
    m_wpd.plugDevice(kPhone);
    m_imaging->now += 1;
    m_wpd.plugDevice(kCamera);
    m_imaging->now += 1000;
    EXPECT_NO_THROW(m_imaging->tick());
    EXPECT_EQ(m_listener->takeCalls(), Calls{std::wstring(L"connected ") + kPhone} + arrivalOf(kCamera));
    m_imaging->tick();
    EXPECT_TRUE(m_listener->takeCalls().empty());
}

TEST_F(CImagingArrivalTest, SwitchingTheDeferralOffAnnouncesTheHeldArrivalsInTheirOrder) {
    m_imaging->setDeferConnectNotifications(true);
    P<kivo::win32::CWindowTimer> timer = m_imaging->getArrivalTimer();
    // Switching on what is already on must keep the timer that exists.
    m_imaging->setDeferConnectNotifications(true);
    EXPECT_EQ(m_imaging->getArrivalTimer().get(), timer.get());

    m_wpd.plugDevice(kCamera);
    m_imaging->now += 10;
    m_wpd.plugDevice(kPhone);
    // Switching off does not wait for the 500: the phone has been held for no time at all and the
    // camera for 10, yet both are announced, the earlier one first.
    m_imaging->setDeferConnectNotifications(false);
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kCamera) + arrivalOf(kPhone));
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(m_imaging->getArrivalTimer().get(), nullptr);
    m_imaging->setDeferConnectNotifications(false);
    EXPECT_TRUE(m_listener->takeCalls().empty());

    m_wpd.unplugDevice(kCamera);
    m_wpd.plugDevice(kCamera);
    EXPECT_EQ(m_listener->takeCalls(), removalOf(kCamera) + arrivalOf(kCamera));
}

TEST_F(CImagingArrivalTest, AHeldArrivalThatFailsWhenSwitchedOffIsRaisedAfterTheOthers) {
    m_imaging->setDeferConnectNotifications(true);
    m_listener->raiseOnArrivalOf = kPhone;
    m_wpd.plugDevice(kPhone);
    m_imaging->now += 1;
    m_wpd.plugDevice(kCamera);
    // Where tick swallows the error, switching off passes it on to the caller, but not before the
    // remaining arrivals are announced. The camera's entries are there although the phone, held
    // first, raised.
    EXPECT_THROW(m_imaging->setDeferConnectNotifications(false), CError);
    EXPECT_EQ(m_listener->takeCalls(), Calls{std::wstring(L"connected ") + kPhone} + arrivalOf(kCamera));
    // Nothing stays held: arrivals are announced at once again.
    m_listener->raiseOnArrivalOf.clear();
    // Drives are still hidden at this first plug, so it is not announced. The second comes after
    // hiding is switched off, which is why a single arrival is expected.
    m_wpd.plugDevice(kStick);
    m_imaging->setHideMassStorageDevices(false);
    m_wpd.plugDevice(kStick);
    EXPECT_EQ(m_listener->takeCalls(), arrivalOf(kStick));
}

TEST_F(CImagingArrivalTest, ItIsDestroyedWhileItDefersArrivals) {
    m_imaging->setDeferConnectNotifications(true);
    m_wpd.plugDevice(kPhone);
    // Released with an arrival still held: the registration with the service has to end here, and
    // messages pumped afterwards must not bring the announcement.
    m_imaging = nullptr;
    EXPECT_EQ(m_wpd.notificationRegistrations(), 0);
    test::pumpWaitingMessages();
    EXPECT_TRUE(m_listener->takeCalls().empty());
}

// Three threads take part: one creates the imaging object and pumps its messages, one reads the
// lists without pause, and the test's own plugs and unplugs devices. The atomics order their start
// and end.
TEST(CImagingThreads, CallersReadTheDeviceListsWhileTheWindowThreadChangesThem) {
    test::CWpdSimulator wpd;
    test::CSimulatedDeviceServices services(&wpd, nullptr);
    P<CImaging> imaging;
    std::atomic<bool> ready(false);
    std::atomic<bool> done(false);
    std::thread window([&] {
        // Created on the thread that pumps, because Windows delivers a window's messages to the
        // thread that created it.
        imaging = make<CImaging>();
        imaging->setHideMassStorageDevices(false);
        ready = true;
        test::pumpUntil([&] { return done.load(); }, 60000);
    });
    // imaging itself is not atomic, so no other thread may touch it before ready is set.
    while (!ready)
        Sleep(1);
    std::atomic<bool> stop(false);
    std::atomic<int> reads(0);
    std::thread reader([&] {
        while (!stop) {
            int count = imaging->getDeviceCount();
            // Runs one past the count, and the list can also shrink between the two calls, so null
            // is an ordinary answer here.
            for (int index = 0; index <= count; ++index)
                if (P<IImagingDevice> device = imaging->getDevice(index))
                    device->getId();
            imaging->findDevice(String(L"\\\\?\\usb#unknown"));
            ++reads;
        }
    });
    // The changes start once the reader is under way, however slow the machine.
    while (reads.load() == 0)
        Sleep(1);
    const wchar_t* ids[] = {kPhone, kCamera, kStick};
    for (int round = 0; round < 30; ++round) {
        for (const wchar_t* id : ids)
            wpd.plugDevice(id);
        for (const wchar_t* id : ids)
            wpd.unplugDevice(id);
    }
    // The reader uses imaging, so it is stopped and joined first. Then done lets the window thread
    // leave its pump, and the reference is dropped when no other thread can use it.
    stop = true;
    reader.join();
    EXPECT_EQ(imaging->getDeviceCount(), 0);
    done = true;
    window.join();
    imaging = nullptr;
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
