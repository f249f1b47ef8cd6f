// The clock readings and time-zone functions of Windows that the time
// manager calls, gathered in one table: tests put a zone and a clock of
// their own in its place, since a process has no other way to run in a
// zone with daylight saving than the one the machine is set to.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

struct TimeZoneFunctions {
    VOID(WINAPI* getSystemTime)(SYSTEMTIME* utc);
    VOID(WINAPI* getLocalTime)(SYSTEMTIME* local);
    DWORD(WINAPI* getTimeZoneInformation)(TIME_ZONE_INFORMATION* zone);
    // Missing on older systems, then null. A null zone means the active one.
    BOOL(WINAPI* tzSpecificLocalTimeToSystemTime)(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local,
                                                  SYSTEMTIME* utc);
    BOOL(WINAPI* systemTimeToTzSpecificLocalTime)(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc,
                                                  SYSTEMTIME* local);
    BOOL(WINAPI* getTimeZoneInformationForYear)(USHORT year, DYNAMIC_TIME_ZONE_INFORMATION* dynamicZone,
                                                TIME_ZONE_INFORMATION* zone);
};

// The system's own: the optional entry points looked up by name in
// kernel32.dll where the running version has them.
TimeZoneFunctions bindSystemTimeZoneFunctions();

} // namespace win32
} // namespace kivo
