/*
 * Fills a table of clock and time-zone calls. Three are linked directly; the other three are
 * looked up in kernel32 by name, so a caller must test those for null.
 */
#include "kivo/win32/TimeZoneFunctions.h"

#include "kivo/win32/OsUtilities.h"
#include "kivo/win32/ProcedureAddress.h"

namespace kivo {
namespace win32 {

namespace {

constexpr uint32_t kNever = uint32_t(-1);

// When available is false there is no lookup at all, and the entry is null even if the module
// exports the name.
template <class F>
void bind(HMODULE module, const char* name, bool available, F& entry) {
    entry = available ? procedureOf<F>(module, name) : nullptr;
}

} // namespace

TimeZoneFunctions bindSystemTimeZoneFunctions() {
    TimeZoneFunctions functions;
    functions.getSystemTime = &GetSystemTime;
    functions.getLocalTime = &GetLocalTime;
    functions.getTimeZoneInformation = &GetTimeZoneInformation;
    // Kept loaded: kernel32 is never unloaded anyway.
    HMODULE kernel = LoadLibraryA("kernel32.dll");
    bind(kernel, "TzSpecificLocalTimeToSystemTime", isWindowsVersionAtLeast(5, 1, kNever, kNever),
         functions.tzSpecificLocalTimeToSystemTime);
    bind(kernel, "SystemTimeToTzSpecificLocalTime", isWindowsNT(), functions.systemTimeToTzSpecificLocalTime);
    bind(kernel, "GetTimeZoneInformationForYear", isWindowsVersionAtLeast(6, 0, kNever, kNever),
         functions.getTimeZoneInformationForYear);
    return functions;
}

} // namespace win32
} // namespace kivo
