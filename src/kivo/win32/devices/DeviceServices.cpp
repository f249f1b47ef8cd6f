/*
 * Sends object creation and device notifications through one replaceable table. The wrappers read
 * the table at each call, so a replacement takes effect from the next call on. The system's
 * functions fill it at first use and again on reset.
 */
#include "kivo/win32/devices/DeviceServices.h"

#include <objbase.h>

namespace kivo {
namespace win32 {

namespace {

HRESULT WINAPI createInProcessObject(REFCLSID classId, REFIID interfaceId, void** object) {
    return CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object);
}

DeviceServiceFunctions& installed() {
    static DeviceServiceFunctions functions = systemDeviceServiceFunctions();
    return functions;
}

} // namespace

DeviceServiceFunctions systemDeviceServiceFunctions() {
    return {&createInProcessObject, &RegisterDeviceNotificationW, &UnregisterDeviceNotification};
}

void installDeviceServiceFunctions(const DeviceServiceFunctions& functions) {
    // Null entries are filled from the system's functions and not from the present table, so an
    // earlier replacement does not survive a later install.
    DeviceServiceFunctions system = systemDeviceServiceFunctions();
    installed() = {functions.createObject ? functions.createObject : system.createObject,
                   functions.registerNotification ? functions.registerNotification : system.registerNotification,
                   functions.unregisterNotification ? functions.unregisterNotification
                                                    : system.unregisterNotification};
}

void resetDeviceServiceFunctions() {
    installed() = systemDeviceServiceFunctions();
}

HRESULT createDeviceServiceObject(REFCLSID classId, REFIID interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return installed().createObject(classId, interfaceId, object);
}

// Really creates the object and drops the reference at once; the answer rests on the result code,
// not on the pointer.
bool isDeviceServiceAvailable(REFCLSID classId, REFIID interfaceId) {
    IUnknown* object = nullptr;
    HRESULT result = createDeviceServiceObject(classId, interfaceId, reinterpret_cast<void**>(&object));
    if (object)
        object->Release();
    return SUCCEEDED(result);
}

HDEVNOTIFY registerDeviceNotification(HANDLE recipient, LPVOID filter, DWORD flags) {
    return installed().registerNotification(recipient, filter, flags);
}

// The handle goes to the function installed now, so the table must not change between registering
// and unregistering.
BOOL unregisterDeviceNotification(HDEVNOTIFY registration) {
    return installed().unregisterNotification(registration);
}

} // namespace win32
} // namespace kivo
