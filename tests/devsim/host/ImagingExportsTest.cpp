// The imaging exports of the test build, where the simulated Portable
// Devices service stands behind the device seam: the file system is made,
// joins the manager, lists the scripted devices, hears them come and go on
// this thread's window, and goes with the cleanup.
#include "capi/HostTestSupport.h"
#include "devsim/DeviceSimulatorExports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {
namespace test {
namespace {

const wchar_t* const kPhone = L"\\\\?\\usb#vid_0001&pid_0002#ABC 123#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";
// Ends in the same interface GUID as kPhone but names a usbstor volume. The tests below expect it
// to stay out of the device count and to arrive without an announcement.
const wchar_t* const kStick =
    L"\\\\?\\storage#volume#_??_usbstor#disk&ven_maker&prod_stick#0001#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";

// The root URI of a device as the library writes it: no host, the path "/"
// and the device id as the fragment.
std::wstring rootOf(const wchar_t* deviceId) {
    // Built through the library's own export, so the expected texts don't depend on how the space,
    // backslashes and # of a device id are written in a URI.
    Handle uri(KIVO_IURI_CreateUri4(L"wpd", L"/", L"", nullptr, nullptr, nullptr, deviceId));
    return takeHandleText(KIVO_IURI_toString(uri.get()));
}

// Whether the manager hands the URI to a file system; without one it
// refuses the scheme.
bool served(const wchar_t* uri) {
    // The object itself is of no interest and is released at once. "#device" names no scripted
    // device, so the last error, not the returned object, tells whether the scheme is served.
    KIVO_IBase_Release(KIVO_FileSystemManagerGetFileObject(uri));
    return hasNoLastError();
}

// The callbacks receive only the root and no context pointer, so they record into a global. The
// whole list is compared, which makes order and missing entries count too.
std::vector<std::wstring> g_volumes;

void KIVO_CALL volumeAdded(const wchar_t* root) {
    g_volumes.push_back(std::wstring(L"added ") + root);
}

void KIVO_CALL volumeRemoved(const wchar_t* root) {
    g_volumes.push_back(std::wstring(L"removed ") + root);
}

class ImagingExports : public ::testing::Test {
protected:
    ImagingExports() : m_wpd(kivoSimulatedWpd()) {}
    // Runs after a failed assertion too, so the file system and its place in the manager don't
    // carry over into the next test. The simulator belongs to the DLL and stays.
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    CWpdSimulator* m_wpd;
};

TEST_F(ImagingExports, TheProbeRegistrationAndCreationSucceed) {
    EXPECT_EQ(KIVO_FileSystemIsImagingWin32Available(), 1);
    // The probe alone must not join the manager: the scheme is still refused after it has answered
    // 1.
    EXPECT_FALSE(served(L"wpd:/DCIM/#device"));
    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(0), 1);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_TRUE(served(L"wpd:/DCIM/#device"));
    EXPECT_EQ(kivoImagingRegistrationFlag(), 0);
    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(1), 1);
    EXPECT_EQ(kivoImagingRegistrationFlag(), 1);
    // Registering with 0 again doesn't clear the flag. It reads 0, 1 and 1 after the calls with 0,
    // 1 and 0.
    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(0), 1);
    EXPECT_EQ(kivoImagingRegistrationFlag(), 1);

    Handle imaging(KIVO_FileSystemCreateImagingWin32());
    EXPECT_EQ(KIVO_ImageObject_IsValid(imaging.get()), 1);
    // Three registrations and one creation share one file system, so there is a single
    // notification registration.
    EXPECT_EQ(m_wpd->notificationRegistrations(), 1);
}

TEST_F(ImagingExports, TheDeviceCountFollowsTheScript) {
    m_wpd->addDevice(kPhone);
    m_wpd->addDevice(kStick);
    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(0), 1);
    // Two devices are scripted but one counts, as the stick is left out. Unplugging the phone
    // therefore gives 0, and plugging both in again gives 1.
    EXPECT_EQ(kivoImagingDeviceCount(), 1);
    m_wpd->unplugDevice(kPhone);
    EXPECT_EQ(kivoImagingDeviceCount(), 0);
    m_wpd->plugDevice(kPhone);
    m_wpd->plugDevice(kStick);
    EXPECT_EQ(kivoImagingDeviceCount(), 1);
}

TEST_F(ImagingExports, ArrivalsAndRemovalsReachTheManagersVolumeListeners) {
    // Added before the file system exists, so the manager has to pass on events from a file system
    // that joins later.
    KIVO_HANDLE listener = KIVO_FileSystemManagerAddVolumeListener(volumeAdded, volumeRemoved);
    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(0), 1);
    m_wpd->plugDevice(kPhone);
    // A plain drive comes unannounced and goes announced.
    m_wpd->plugDevice(kStick);
    m_wpd->unplugDevice(kPhone);
    m_wpd->unplugDevice(kStick);
    // Four device changes make three entries, in the order of the changes. No wait or message loop
    // comes before the comparison, so a plug or unplug call must have delivered its notice when it
    // returns.
    const std::vector<std::wstring> expected = {L"added " + rootOf(kPhone), L"removed " + rootOf(kPhone),
                                                L"removed " + rootOf(kStick)};
    EXPECT_EQ(g_volumes, expected);
    EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(listener), 1);
}

TEST_F(ImagingExports, TheCleanupDestroysItAndTheNextRequestJoinsTheManagerAgain) {
    // The second round would fail if the first cleanup left a stale instance behind or the manager
    // kept serving the scheme.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(served(L"wpd:/DCIM/#device"));
        {
            // Creating the file system is enough to join the manager; no register call is made
            // here. The inner scope drops the handle before the cleanup runs.
            Handle imaging(KIVO_FileSystemCreateImagingWin32());
            EXPECT_EQ(KIVO_ImageObject_IsValid(imaging.get()), 1);
            EXPECT_TRUE(served(L"wpd:/DCIM/#device"));
            EXPECT_EQ(m_wpd->notificationRegistrations(), 1);
        }
        KIVO_CleanupGlobalInstances();
        EXPECT_EQ(m_wpd->notificationRegistrations(), 0);
    }
}

TEST_F(ImagingExports, AFailedConstructionIsTheRequestersErrorAndTheNextRequestTriesAgain) {
    struct Case {
        const wchar_t* call;
        int skip;
        const wchar_t* type;
        const wchar_t* message;
    };
    // The probe makes one device manager before the constructor does.
    const Case cases[] = {
        {L"CoCreateInstance:PortableDeviceManager", 1, L"CWpdImagingError",
         L"error creating the portable Device manager"},
        {L"RegisterDeviceNotificationW", 0, L"kivo::imaging::win32::CImaging",
         L"could not create device notification listener"},
    };
    for (const Case& c : cases) {
        m_wpd->clearFailures();
        // Lets c.skip calls pass and then fails one. With a skip of 1 the probe gets its device
        // manager and the constructor's own request fails.
        m_wpd->failCall(c.call, E_FAIL, c.skip, 1);
        EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(1), 0);
        LastError failure;
        EXPECT_EQ(failure.type.str(), c.type);
        // rfind with position 0 can match only at the start, so this compares a prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(failure.message.str().rfind(c.message, 0), 0u) << failure.message.str();
        EXPECT_FALSE(served(L"wpd:/DCIM/#device"));
        // A construction that fails halfway must leave neither a notification registration nor a
        // served scheme.
        EXPECT_EQ(m_wpd->notificationRegistrations(), 0);
    }
    // Succeeds without clearFailures, since the one scripted failure was used up by the last
    // failed request.
    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(1), 1);
    EXPECT_TRUE(served(L"wpd:/DCIM/#device"));
}

TEST_F(ImagingExports, URIsThatAreNotConvertedComeBackOnlyWhenAsked) {
    struct Convert {
        const char* name;
        wchar_t*(KIVO_CALL* convert)(const wchar_t*, int);
    };
    const Convert conversions[] = {
        {"convertToSystemURI", KIVO_FileSystemImagingWin32convertToSystemURI},
        {"convertToHumanReadableURI", KIVO_FileSystemImagingWin32convertToHumanReadableURI},
    };
    for (const Convert& c : conversions) {
        SCOPED_TRACE(c.name);
        // The second argument decides what happens to a URI that can't be converted: 1 gives the
        // input back unchanged, 0 gives null. Neither outcome sets the last error.
        EXPECT_EQ(takeText(c.convert(L"wpd:/DCIM/a.jpg#device", 1)), L"wpd:/DCIM/a.jpg#device");
        EXPECT_EQ(takeText(c.convert(L"file:///C:/a.txt", 1)), L"file:///C:/a.txt");
        EXPECT_EQ(takeText(c.convert(L"wpd:/DCIM/a.jpg#device", 0)), kNullText);
        EXPECT_TRUE(hasNoLastError());
    }
}

TEST_F(ImagingExports, ATraceOfAFileSystemWithoutOneHoldsNothing) {
    Handle imaging(KIVO_FileSystemCreateImagingWin32());
    Handle none(KIVO_FileSystemManagerTraceFromRootEnum(L"wpd:/DCIM/#device"));
    // A handle comes back even though there is no trace. The object behind it is not valid, and
    // asking it for more gives 0 and a null text without an error.
    ASSERT_NE(none.get(), nullptr);
    EXPECT_EQ(KIVO_ImageObject_IsValid(none.get()), 0);
    EXPECT_EQ(KIVO_EnumHasMore(none.get()), 0);
    EXPECT_EQ(takeText(KIVO_FileSystemGetNextTraceFromRootUri(none.get())), kNullText);
    EXPECT_TRUE(hasNoLastError());
}

} // namespace
} // namespace test
} // namespace kivo
