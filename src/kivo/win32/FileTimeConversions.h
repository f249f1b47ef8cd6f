// Conversions between the platform's FILETIME and SYSTEMTIME and the library's
// time scale: signed counts since 1900-01-01 00:00 UTC. Divisions truncate
// toward zero, so times before 1900 are negative.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kivo {
namespace win32 {

// 1900-01-01 00:00 UTC as a FILETIME (100-ns ticks since 1601-01-01).
constexpr int64_t kEpoch1900FileTime = 94354848000000000LL;
// The same span in microseconds.
constexpr int64_t kEpoch1900Micros = 9435484800000000LL;

int64_t fileTimeToMicros(const FILETIME* time);
int64_t fileTimeToMillis(const FILETIME* time);
// 0 (the epoch) for a SYSTEMTIME that the platform cannot convert.
int64_t systemTimeToMicros(const SYSTEMTIME* time);
// No range check: the 64-bit product is stored as it comes out.
void microsToFileTime(int64_t micros, FILETIME* out);
// The calendar date and time of a value, to the millisecond; false for a
// value the platform cannot convert (before 1601).
bool microsToSystemTime(int64_t micros, SYSTEMTIME* out);

} // namespace win32
} // namespace kivo
