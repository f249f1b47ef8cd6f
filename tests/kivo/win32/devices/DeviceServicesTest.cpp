// The device seam as kivo.dll uses it: the system's COM and USER functions
// unless a creator is installed. Wine has neither device service, so every
// class is unregistered there, while device notifications can be asked for.
#include "kivo/win32/devices/DeviceServices.h"

#include "kivo/win32/ComApartment.h"
#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <dbt.h>
#include <gtest/gtest.h>

namespace kivo {
namespace win32 {
namespace {

// Exercises object creation, availability checks and device notifications, first with the system's
// functions in place and then with replacements installed. A table of class and interface pairs
// drives the check for unregistered classes, and a small window owner supplies the handle that a
// notification registration needs. Installed replacements outlast the call that installs them, so
// a test that uses them has to restore the system's functions before it ends, by leaving a scope
// or by an explicit reset.
struct DeviceClass {
    const char* name;
    const CLSID* classId;
    const IID* interfaceId;
};

const DeviceClass kDeviceClasses[] = {
    {"PortableDeviceManager", &CLSID_PortableDeviceManager, &IID_IPortableDeviceManager},
    {"PortableDeviceFTM", &CLSID_PortableDeviceFTM, &IID_IPortableDevice},
    {"PortableDevice", &CLSID_PortableDevice, &IID_IPortableDevice},
    {"PortableDeviceValues", &CLSID_PortableDeviceValues, &IID_IPortableDeviceValues},
    {"PortableDeviceKeyCollection", &CLSID_PortableDeviceKeyCollection, &IID_IPortableDeviceKeyCollection},
    {"PortableDevicePropVariantCollection", &CLSID_PortableDevicePropVariantCollection,
     &IID_IPortableDevicePropVariantCollection},
    {"MediaDevMgr", &CLSID_MediaDevMgr, &IID_IWMDeviceManager2},
};

// A hidden top-level window that asks for WPD device-interface messages.
class NotifiedWindow {
public:
    NotifiedWindow() { m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr); }
    ~NotifiedWindow() { DestroyWindow(m_window); }

    // The caller owns the returned registration and should unregister it while this object, and so
    // its window, still exists.
    HDEVNOTIFY registerForWpd() {
        DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
        filter.dbcc_size = sizeof(filter);
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = GUID_DEVINTERFACE_WPD;
        return registerDeviceNotification(m_window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    }

private:
    HWND m_window;
};

TEST(DeviceServices, EveryDeviceClassIsUnregisteredWithoutTheServices) {
    // Without an initialized apartment, COM would answer CO_E_NOTINITIALIZED instead of the
    // expected REGDB_E_CLASSNOTREG.
    test::ComApartment apartment;
    for (const DeviceClass& deviceClass : kDeviceClasses) {
        SCOPED_TRACE(deviceClass.name);
        // Starts non-null so that the null check below proves the failed call cleared the pointer.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(REGDB_E_CLASSNOTREG, createDeviceServiceObject(*deviceClass.classId, *deviceClass.interfaceId,
                                                                  &object));
        EXPECT_EQ(nullptr, object);
        EXPECT_FALSE(isDeviceServiceAvailable(*deviceClass.classId, *deviceClass.interfaceId));
    }
}

TEST(DeviceServices, CreationWithoutAnOutPointerIsRefused) {
    EXPECT_EQ(E_POINTER, createDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager, nullptr));
}

TEST(DeviceServices, TheSystemRegistersDeviceNotifications) {
    NotifiedWindow window;
    HDEVNOTIFY registration = window.registerForWpd();
    ASSERT_NE(nullptr, registration);
    EXPECT_TRUE(unregisterDeviceNotification(registration));
}

TEST(DeviceServices, InstalledSimulatorsServeTheirClassesUntilReset) {
    // Declared outside the block so that its call count can still be read after the services are
    // gone.
    test::CWpdSimulator wpd;
    {
        test::CSimulatedDeviceServices services(&wpd, nullptr);
        IPortableDeviceManager* manager = nullptr;
        ASSERT_EQ(S_OK, createDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager,
                                                  reinterpret_cast<void**>(&manager)));
        manager->Release();
        EXPECT_EQ(1, wpd.callCount(L"CoCreateInstance:PortableDeviceManager"));
        // A service without a simulator stays missing.
        EXPECT_FALSE(isDeviceServiceAvailable(CLSID_MediaDevMgr, IID_IWMDeviceManager2));
    }
    // Needed only from here on, where creation goes to the system's COM again.
    test::ComApartment apartment;
    EXPECT_FALSE(isDeviceServiceAvailable(CLSID_PortableDeviceManager, IID_IPortableDeviceManager));
    // Still 1, so the availability check after the block did not reach the simulator.
    EXPECT_EQ(1, wpd.callCount(L"CoCreateInstance:PortableDeviceManager"));
}

// Answers a code other than the REGDB_E_CLASSNOTREG expected of the system, so the result shows
// which creator ran.
HRESULT WINAPI refuseEverything(REFCLSID, REFIID, void** object) {
    *object = nullptr;
    return E_ACCESSDENIED;
}

TEST(DeviceServices, ANullEntryKeepsTheSystemFunction) {
    installDeviceServiceFunctions({&refuseEverything, nullptr, nullptr});
    void* object = nullptr;
    EXPECT_EQ(E_ACCESSDENIED, createDeviceServiceObject(CLSID_MediaDevMgr, IID_IWMDeviceManager2, &object));
    NotifiedWindow window;
    HDEVNOTIFY registration = window.registerForWpd();
    // Not a fatal assertion: that would leave the test before the reset below and keep
    // refuseEverything installed for later tests.
    EXPECT_NE(nullptr, registration);
    EXPECT_TRUE(unregisterDeviceNotification(registration));
    resetDeviceServiceFunctions();
}

} // namespace
} // namespace win32
} // namespace kivo
