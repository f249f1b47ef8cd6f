/*
 * Routes device-service creation and device notifications to two simulators. The pointers set by
 * install are shared by the free functions placed in the seam, and are borrowed: both simulators
 * must stay alive until uninstall.
 */
#include "kivo/win32/devices/CSimulatedDeviceServices.h"

#include "kivo/win32/devices/DeviceServices.h"

namespace kivo {
namespace test {

namespace {

CWpdSimulator* g_wpd = nullptr;
CWmdmSimulator* g_wmdm = nullptr;

// The first simulator is asked before the second, so it wins if both serve a class. An unserved
// class leaves a null object behind the error.
HRESULT WINAPI createSimulated(REFCLSID classId, REFIID interfaceId, void** object) {
    if (g_wpd && g_wpd->servesClass(classId))
        return g_wpd->createObject(classId, interfaceId, object);
    if (g_wmdm && g_wmdm->servesClass(classId))
        return g_wmdm->createObject(classId, interfaceId, object);
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}

HDEVNOTIFY WINAPI registerSimulated(HANDLE recipient, LPVOID filter, DWORD flags) {
    if (g_wpd)
        return g_wpd->registerNotification(recipient, filter, flags);
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return nullptr;
}

BOOL WINAPI unregisterSimulated(HDEVNOTIFY registration) {
    if (g_wpd)
        return g_wpd->unregisterNotification(registration);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

} // namespace

CSimulatedDeviceServices::CSimulatedDeviceServices(CWpdSimulator* wpd, CWmdmSimulator* wmdm) {
    install(wpd, wmdm);
}

CSimulatedDeviceServices::~CSimulatedDeviceServices() {
    uninstall();
}

void CSimulatedDeviceServices::install(CWpdSimulator* wpd, CWmdmSimulator* wmdm) {
    // The pointers are set before the functions go in, and uninstall withdraws the functions
    // before clearing them.
    g_wpd = wpd;
    g_wmdm = wmdm;
    win32::installDeviceServiceFunctions({&createSimulated, &registerSimulated, &unregisterSimulated});
}

void CSimulatedDeviceServices::uninstall() {
    win32::resetDeviceServiceFunctions();
    g_wpd = nullptr;
    g_wmdm = nullptr;
}

} // namespace test
} // namespace kivo
