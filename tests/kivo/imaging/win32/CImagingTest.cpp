/*
 * Checks what an imaging instance sets up and gives back over its life: its device list, its
 * notification registration, its COM apartment and its listeners. The devices come from a
 * simulator, and those added before construction are listed at once, while later ones enter
 * through a lookup or an arrival message. A recording listener notes the announcements, which the
 * tests take after the step they check. Tests of destruction drop their last reference first and
 * then ask the simulator whether anything is still registered or alive. The availability tests at
 * the end need no instance and set up a simulator of their own.
 */
#include "kivo/imaging/win32/CImaging.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/Cast.h"
#include "kivo/CStreamManager.h"
#include "kivo/IString.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/imaging/IImagingDevice.h"
#include "kivo/imaging/win32/CRecordingImagingListener.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/win32/MessagePump.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <dbt.h>
#include <objbase.h>

#include <cstddef>
#include <cstring>

#include <functional>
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
using test::raisedBy;
using test::WpdDeviceText;
using test::wideText;

// The destructor empties the global factory, so that an instance made there does not outlive the
// simulator it uses or reach the next test.
class CImagingTest : public test::SimulatedWpdTest {
protected:
    ~CImagingTest() override { CGlobalObjFactory::getFactory().cleanup(); }

    // Asks for exactly count positions, whatever getDeviceCount() says, so a test can look past
    // the visible devices; a position without a device gives "(null)".
    static std::vector<std::wstring> listedIds(IImaging& imaging, int count) {
        std::vector<std::wstring> ids;
        for (int index = 0; index < count; ++index) {
            P<IImagingDevice> device = imaging.getDevice(index);
            ids.push_back(device ? wideText(device->getId()) : L"(null)");
        }
        return ids;
    }
};

// The stick is added first and still listed after the phone. Hiding lowers only the count: with a
// count of 1, position 1 still returns the stick and position 2 is null.
TEST_F(CImagingTest, PlainDrivesAreListedAfterTheDevicesAndHiddenFromTheCountAtFirst) {
    m_wpd.addDevice(kStick);
    m_wpd.addDevice(kPhone);
    P<CImaging> imaging = make<CImaging>();

    EXPECT_TRUE(imaging->getHideMassStorageDevices());
    EXPECT_EQ(imaging->getDeviceCount(), 1);
    EXPECT_EQ(listedIds(*imaging, 3), (std::vector<std::wstring>{kPhone, kStick, L"(null)"}));
    EXPECT_EQ(imaging->getDevice(-1).get(), nullptr);
    // The flag takes effect at once in both directions, without listing the devices again.
    imaging->setHideMassStorageDevices(false);
    EXPECT_EQ(imaging->getDeviceCount(), 2);
    imaging->setHideMassStorageDevices(true);
    EXPECT_EQ(imaging->getDeviceCount(), 1);
}

TEST_F(CImagingTest, DevicesPresentAtConstructionAreAnnouncedToNobody) {
    m_wpd.addDevice(kPhone);
    P<CImaging> imaging = make<CImaging>();
    P<test::CRecordingImagingListener> listener = make<test::CRecordingImagingListener>();
    imaging->addEventListener(listener, true);
    imaging->addVolumeListener(listener);
    // An announcement that had been posted as a message would arrive here, before the check that
    // there was none.
    test::pumpWaitingMessages();
    EXPECT_TRUE(listener->takeCalls().empty());
    imaging->removeVolumeListener(listener);
}

// The rows follow the order of construction, so a later row has more to undo: when the
// registration fails, the device manager and the devices already exist and must be released.
TEST_F(CImagingTest, AFailingConstructionNamesItsStepAndLeavesNothingBehind) {
    m_wpd.addDevice(kPhone);
    struct Case {
        const wchar_t* call;
        const wchar_t* type;
        const wchar_t* message;
    };
    // RegisterDeviceNotificationW reports failure by a null handle, not by an HRESULT, which is
    // why the third text shows S_OK although E_FAIL was injected.
    const Case cases[] = {
        {L"CoCreateInstance:PortableDeviceManager", L"CWpdImagingError", L"error creating the portable Device manager"},
        {L"IPortableDeviceManager::GetDevices", L"CWpdImagingError",
         L"error fetching device count from device manager"},
        {L"RegisterDeviceNotificationW", L"kivo::imaging::win32::CImaging",
         L"could not create device notification listenerLine: 0 (unknown file)\nHRESULT = S_OK (0)"},
    };
    for (const Case& c : cases) {
        m_wpd.clearFailures();
        // With 0 and 1 as the last arguments only the first such call fails.
        m_wpd.failCall(c.call, E_FAIL, 0, 1);
        test::Raised raised = raisedBy([] { make<CImaging>(); });
        EXPECT_EQ(raised.type, c.type);
        // find returning 0 means that the message starts with the expected text; more may follow.
        EXPECT_EQ(raised.message.find(c.message), 0u) << raised.message;
        EXPECT_EQ(m_wpd.notificationRegistrations(), 0);
        EXPECT_TRUE(allReleased()) << c.call;
    }
}

TEST_F(CImagingTest, DestructionGivesUpTheNotificationsAndEveryDeviceObject) {
    m_wpd.addDevice(kPhone);
    m_wpd.addDevice(kStick);
    P<CImaging> imaging = make<CImaging>();
    // One registration covers both devices.
    EXPECT_EQ(m_wpd.notificationRegistrations(), 1);
    imaging = nullptr;
    EXPECT_EQ(m_wpd.notificationRegistrations(), 0);
    EXPECT_TRUE(allReleased());
}

// Whether the calling thread is still in a COM apartment; it is left as it was.
bool threadHasCom() {
    // S_OK means the thread had no COM and has just entered, S_FALSE that it was already in the
    // multithreaded apartment. Both count as an entry and need a CoUninitialize. On a
    // single-threaded apartment the call fails, so the answer is false there and nothing is
    // undone.
    HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(entered))
        CoUninitialize();
    return entered == S_FALSE;
}

TEST_F(CImagingTest, COMIsLeftOnlyOnTheThreadThatEnteredIt) {
    // Made and destroyed on one thread without COM: it enters and leaves.
    bool afterOwnDestruction = true;
    // The temporary dies at the end of its own statement, so the query after it sees the state
    // left by the destructor. The flag starts as true, so the test fails if it is not set.
    std::thread([&] {
        make<CImaging>();
        afterOwnDestruction = threadHasCom();
    }).join();
    EXPECT_FALSE(afterOwnDestruction);

    // Destroyed on another thread, it leaves that thread's COM alone.
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    P<CImaging> imaging;
    // The instance enters COM on the helper thread but is destroyed on this one. A CoUninitialize
    // in its destructor would take away this thread's only entry, and threadHasCom() would return
    // false.
    std::thread([&] { imaging = make<CImaging>(); }).join();
    imaging = nullptr;
    EXPECT_TRUE(threadHasCom());
    CoUninitialize();
}

// The instance must cope with an apartment of the other kind and neither replace nor leave it.
TEST_F(CImagingTest, AThreadInASingleThreadedApartmentKeepsIt) {
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    make<CImaging>();
    // S_FALSE proves that the single-threaded apartment is still there: S_OK would mean it had
    // been left, and an error that its kind had changed. This call is a second entry, hence two
    // CoUninitialize calls.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
}

TEST_F(CImagingTest, ALookupListsADeviceTheManagerReportsNowWithoutAnnouncingIt) {
    P<CImaging> imaging = make<CImaging>();
    P<test::CRecordingImagingListener> listener = make<test::CRecordingImagingListener>();
    imaging->addEventListener(listener, true);
    // addDevice only changes what the manager reports; no arrival message is sent, so the instance
    // does not know of the camera yet.
    m_wpd.addDevice(kCamera);
    // The hidden stick's arrival has the manager list the camera too.
    m_wpd.plugDevice(kStick);

    // Ids are compared without regard to case, and the device found keeps the manager's spelling.
    String lowerCase = String(kCamera).toLowerCase();
    P<CWpdImagingDevice> camera = imaging->findDevice(lowerCase);
    ASSERT_NE(camera.get(), nullptr);
    EXPECT_EQ(wideText(camera->getId()), kCamera);
    EXPECT_EQ(imaging->findDevice(String(kCamera)).get(), camera.get());
    EXPECT_EQ(imaging->getDeviceCount(), 1);
    // A hidden drive can be found by id although it is not counted.
    EXPECT_NE(imaging->findDevice(String(kStick)).get(), nullptr);
    EXPECT_EQ(imaging->getDeviceCount(), 1);
    EXPECT_EQ(listedIds(*imaging, 2), (std::vector<std::wstring>{kCamera, kStick}));
    EXPECT_EQ(imaging->findDevice(String(L"\\\\?\\usb#unknown")).get(), nullptr);
    // Neither the camera found by the lookup nor the hidden stick that was plugged in may be
    // announced.
    EXPECT_TRUE(listener->takeCalls().empty());

    // A known device is found without asking the manager, so its failure goes unnoticed. An
    // unknown id needs the manager, and then the error is raised, not turned into null.
    m_wpd.failCall(L"IPortableDeviceManager::GetDevices", E_FAIL);
    EXPECT_EQ(imaging->findDevice(String(kCamera)).get(), camera.get());
    EXPECT_EQ(raisedBy([&] { imaging->findDevice(String(kPhone)); }).type, L"CWpdImagingError");
}

TEST_F(CImagingTest, TheFlagsStartAsTheyShouldAndChangeOnlyThroughTheirSetters) {
    P<CImaging> imaging = make<CImaging>();
    EXPECT_FALSE(imaging->getRegistrationFlag());
    imaging->setRegistrationFlag(true);
    EXPECT_TRUE(imaging->getRegistrationFlag());
    imaging->setRegistrationFlag(false);
    EXPECT_FALSE(imaging->getRegistrationFlag());
    // Switching the registration flag leaves this one at its initial value.
    EXPECT_TRUE(imaging->getHideMassStorageDevices());
}

TEST_F(CImagingTest, OwnedListenersAreHeldUntilRemovedAndFrailOnesAreNot) {
    P<CImaging> imaging = make<CImaging>();
    P<test::CRecordingImagingListener> listener = make<test::CRecordingImagingListener>();
    // The baseline for the counts: a listener added with false adds nothing to it, while the owned
    // event and volume entries add one each, making alone + 2.
    const int32_t alone = listener->getReferenceCount();
    imaging->addEventListener(listener, false);
    EXPECT_EQ(listener->getReferenceCount(), alone);
    imaging->addEventListener(listener, true);
    imaging->addOwnedVolumeListener(listener);
    EXPECT_EQ(listener->getReferenceCount(), alone + 2);
    imaging->removeEventListener(listener);
    // The second removal must not release a reference again. The volume side shows it plainly,
    // where one add is followed by two removals and the count has to end at the baseline, not
    // below it.
    imaging->removeEventListener(listener);
    imaging->removeVolumeListener(listener);
    imaging->removeVolumeListener(listener);
    EXPECT_EQ(listener->getReferenceCount(), alone);
}

TEST_F(CImagingTest, TheRegistryMakesItOnceAndAddsItToTheFileSystemManager) {
    P<IImaging> imaging = getGlobalInstance<IImaging>();
    // The cast shows that the factory makes this very class for the interface.
    ASSERT_NE(cast<CImaging>(imaging.get()), nullptr);
    EXPECT_EQ(getGlobalInstance<IImaging>().get(), imaging.get());
    // Held any longer, this reference would keep the instance alive through cleanup().
    imaging = nullptr;
    CGlobalObjFactory::getFactory().cleanup();
    EXPECT_EQ(m_wpd.notificationRegistrations(), 0);
    EXPECT_TRUE(allReleased());
}

// The installed creation function is a plain function pointer and cannot capture the fixture, so
// it reaches the simulator through this pointer, which must be set before an instance is made.
test::CWpdSimulator* g_simulatedWpd = nullptr;

HRESULT WINAPI createSimulatedObject(REFCLSID classId, REFIID interfaceId, void** object) {
    return g_simulatedWpd->createObject(classId, interfaceId, object);
}

// The filter is one the system's own RegisterDeviceNotificationW accepts;
// the arrival is then sent as Windows would send it.
TEST_F(CImagingTest, TheSystemTakesTheDeviceNotificationRegistration) {
    g_simulatedWpd = &m_wpd;
    kivo::win32::installDeviceServiceFunctions({&createSimulatedObject, nullptr, nullptr});
    P<CImaging> imaging = make<CImaging>();
    // The simulator counts none because the registration went to the system. That it succeeded
    // follows from the construction not having raised.
    EXPECT_EQ(m_wpd.notificationRegistrations(), 0);
    P<test::CRecordingImagingListener> listener = make<test::CRecordingImagingListener>();
    imaging->addEventListener(listener, true);

    m_wpd.addDevice(kCamera);
    std::wstring id = kCamera;
    // The structure ends in a one-character array that the name overruns, so the size is taken
    // from where the name starts. For an id of 10 characters that is 28 + 11 * 2 = 50 bytes, with
    // the terminator.
    std::vector<BYTE> buffer(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (id.size() + 1) * sizeof(wchar_t));
    auto arrival = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
    arrival->dbcc_size = static_cast<DWORD>(buffer.size());
    arrival->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    arrival->dbcc_classguid = GUID_DEVINTERFACE_WPD;
    memcpy(arrival->dbcc_name, id.c_str(), (id.size() + 1) * sizeof(wchar_t));
    // The message is handed over directly, so the listener has been called by the time this
    // returns and no pumping is needed.
    imaging->onMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(arrival));
    EXPECT_EQ(listener->takeCalls(), std::vector<std::wstring>{L"connected " + id});
    imaging = nullptr;
}

// Only the first creation would fail. The second question still gets false and the count stays at
// 1, so the answer was kept and the manager not tried again.
TEST(CImagingAvailability, IsAnsweredOnceForTheProcess) {
    test::CWpdSimulator wpd;
    test::CSimulatedDeviceServices services(&wpd, nullptr);
    wpd.failCall(L"CoCreateInstance:PortableDeviceManager", REGDB_E_CLASSNOTREG, 0, 1);
    EXPECT_FALSE(CImaging::isAvailable());
    EXPECT_FALSE(CImaging::isAvailable());
    EXPECT_EQ(wpd.callCount(L"CoCreateInstance:PortableDeviceManager"), 1);
}

// CO_E_NOTINITIALIZED speaks of the calling thread, not of the system, so that false is not kept.
// The second question tries again, succeeds and is kept; the third makes no call, which leaves the
// count at 2.
TEST(CImagingAvailability, AThreadWithoutCOMDecidesNothing) {
    test::CWpdSimulator wpd;
    test::CSimulatedDeviceServices services(&wpd, nullptr);
    wpd.failCall(L"CoCreateInstance:PortableDeviceManager", CO_E_NOTINITIALIZED, 0, 1);
    EXPECT_FALSE(CImaging::isAvailable());
    EXPECT_TRUE(CImaging::isAvailable());
    EXPECT_TRUE(CImaging::isAvailable());
    EXPECT_EQ(wpd.callCount(L"CoCreateInstance:PortableDeviceManager"), 2);
    // The manager created only to answer the question must be released again.
    EXPECT_EQ(test::CSimulatedObject::liveObjects(), 0);
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
