// The device-installation (setupapi) and configuration-manager (cfgmgr32)
// functions that the device manager calls, gathered in one table. Bound by
// name at run time; tests put a device tree of their own in their place,
// since Wine presents no disk or volume devices.
#pragma once

#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>

namespace kivo {
namespace win32 {

struct DeviceSetupFunctions {
    HDEVINFO(WINAPI* setupDiGetClassDevsW)(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags);
    BOOL(WINAPI* setupDiDestroyDeviceInfoList)(HDEVINFO set);
    BOOL(WINAPI* setupDiEnumDeviceInterfaces)(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* interfaceClass,
                                              DWORD index, PSP_DEVICE_INTERFACE_DATA deviceInterface);
    BOOL(WINAPI* setupDiGetDeviceInterfaceDetailW)(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA deviceInterface,
                                                   PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                                   PDWORD requiredSize, PSP_DEVINFO_DATA device);
    BOOL(WINAPI* setupDiOpenDeviceInfoW)(HDEVINFO set, PCWSTR instanceId, HWND parent, DWORD flags,
                                         PSP_DEVINFO_DATA device);
    BOOL(WINAPI* setupDiGetDeviceRegistryPropertyW)(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property,
                                                    PDWORD valueType, PBYTE buffer, DWORD bufferSize,
                                                    PDWORD requiredSize);
    CONFIGRET(WINAPI* cmGetParent)(PDEVINST parent, DEVINST child, ULONG flags);
    CONFIGRET(WINAPI* cmGetDeviceIDSize)(PULONG length, DEVINST device, ULONG flags);
    CONFIGRET(WINAPI* cmGetDeviceIDW)(DEVINST device, PWCHAR buffer, ULONG bufferLength, ULONG flags);
    CONFIGRET(WINAPI* cmGetChild)(PDEVINST child, DEVINST parent, ULONG flags);
    CONFIGRET(WINAPI* cmGetSibling)(PDEVINST sibling, DEVINST device, ULONG flags);

    // Whether every entry is present.
    bool isComplete() const;
};

// The system's own, looked up in setupapi.dll and cfgmgr32.dll, which stay
// loaded; an entry the system lacks is null.
DeviceSetupFunctions bindSystemDeviceSetupFunctions();

} // namespace win32
} // namespace kivo
