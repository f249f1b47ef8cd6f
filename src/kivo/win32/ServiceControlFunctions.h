// The service-control, clock and debugger-output calls that CService makes,
// gathered in one table: tests put a service manager and a clock of their
// own in its place, so that pending states, time-outs and dependants run
// instantly and no real service is ever started or stopped.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

struct ServiceControlFunctions {
    SC_HANDLE(WINAPI* openSCManagerW)(LPCWSTR machine, LPCWSTR database, DWORD access);
    SC_HANDLE(WINAPI* openServiceW)(SC_HANDLE manager, LPCWSTR name, DWORD access);
    BOOL(WINAPI* queryServiceStatusEx)(SC_HANDLE service, SC_STATUS_TYPE level, LPBYTE buffer, DWORD size,
                                       LPDWORD needed);
    BOOL(WINAPI* startServiceW)(SC_HANDLE service, DWORD argumentCount, LPCWSTR* arguments);
    BOOL(WINAPI* controlService)(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
    BOOL(WINAPI* enumDependentServicesW)(SC_HANDLE service, DWORD state, LPENUM_SERVICE_STATUSW services,
                                         DWORD size, LPDWORD needed, LPDWORD count);
    BOOL(WINAPI* closeServiceHandle)(SC_HANDLE handle);
    VOID(WINAPI* sleep)(DWORD milliseconds);
    DWORD(WINAPI* getTickCount)();
    VOID(WINAPI* outputDebugStringW)(LPCWSTR text);
};

// The system's own.
ServiceControlFunctions systemServiceControlFunctions();

} // namespace win32
} // namespace kivo
