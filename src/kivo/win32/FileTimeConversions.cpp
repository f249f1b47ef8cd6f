/*
 * Shifts between the 1601 and 1900 epochs in unsigned 64-bit ticks, then scales; the SYSTEMTIME
 * forms go through FILETIME.
 */
#include "kivo/win32/FileTimeConversions.h"

namespace kivo {
namespace win32 {

namespace {

// Ticks since 1900, wrapping in two's complement rather than overflowing.
int64_t ticksSince1900(const FILETIME* time) {
    uint64_t ticks = (static_cast<uint64_t>(time->dwHighDateTime) << 32) | time->dwLowDateTime;
    return static_cast<int64_t>(ticks - static_cast<uint64_t>(kEpoch1900FileTime));
}

} // namespace

// Ten ticks make a microsecond: 25 ticks after 1900 give 2, and 25 before give -2.
int64_t fileTimeToMicros(const FILETIME* time) {
    return ticksSince1900(time) / 10;
}

int64_t fileTimeToMillis(const FILETIME* time) {
    return ticksSince1900(time) / 10000;
}

int64_t systemTimeToMicros(const SYSTEMTIME* time) {
    FILETIME fileTime;
    if (!SystemTimeToFileTime(time, &fileTime))
        return 0;
    return fileTimeToMicros(&fileTime);
}

void microsToFileTime(int64_t micros, FILETIME* out) {
    // Micros 0 gives 9435484800000000 * 10, which is kEpoch1900FileTime. Unsigned arithmetic lets
    // negative micros wrap to the right sum.
    uint64_t ticks = (static_cast<uint64_t>(micros) + static_cast<uint64_t>(kEpoch1900Micros)) * 10u;
    out->dwLowDateTime = static_cast<DWORD>(ticks);
    out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

bool microsToSystemTime(int64_t micros, SYSTEMTIME* out) {
    FILETIME fileTime;
    microsToFileTime(micros, &fileTime);
    // A time before 1601 has wrapped to a value with the top bit set, which FileTimeToSystemTime
    // refuses.
    return FileTimeToSystemTime(&fileTime, out) != FALSE;
}

} // namespace win32
} // namespace kivo
