// The one road from the device file systems to Windows Portable Devices and
// Windows Media Device Manager: creating their objects and asking for
// device-interface notifications. Both services are reached through COM
// alone, so kivo.dll imports none of their DLLs and, where they are missing,
// answers as Windows does (REGDB_E_CLASSNOTREG, no registration).
//
// kivo.dll never replaces these functions; test builds put simulated
// services in their place.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

struct DeviceServiceFunctions {
    // Creates an object of an in-process device-service class.
    HRESULT(WINAPI* createObject)(REFCLSID classId, REFIID interfaceId, void** object);
    // As RegisterDeviceNotificationW and UnregisterDeviceNotification.
    HDEVNOTIFY(WINAPI* registerNotification)(HANDLE recipient, LPVOID filter, DWORD flags);
    BOOL(WINAPI* unregisterNotification)(HDEVNOTIFY registration);
};

// CoCreateInstance for an in-process server and the two USER functions.
DeviceServiceFunctions systemDeviceServiceFunctions();

// Puts functions in place of the system's; a null entry keeps the system's.
void installDeviceServiceFunctions(const DeviceServiceFunctions& functions);
void resetDeviceServiceFunctions();

// Sets *object to the new object, or to null with the failure.
HRESULT createDeviceServiceObject(REFCLSID classId, REFIID interfaceId, void** object);

// Whether an object of the class can be made now; the object is released.
bool isDeviceServiceAvailable(REFCLSID classId, REFIID interfaceId);

HDEVNOTIFY registerDeviceNotification(HANDLE recipient, LPVOID filter, DWORD flags);
BOOL unregisterDeviceNotification(HDEVNOTIFY registration);

} // namespace win32
} // namespace kivo
