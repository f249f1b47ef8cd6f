// A date and time broken down into fields, as the time manager fills and
// reads it. A record built from the clock or by a conversion starts with
// every field 0.
#pragma once

#include <cstdint>

namespace kivo {

struct DateTimeInfo {
    int32_t year;         // full year, e.g. 2024
    int32_t month;        // 1 to 12
    int32_t day;          // 1 to 31
    int32_t hour;         // 0 to 23
    int32_t minute;       // 0 to 59
    int32_t second;       // 0 to 59
    int32_t millisecond;  // 0 to 999
    int32_t microsecond;  // 0 to 999, within the millisecond
    int32_t dayOfWeek;    // 0 (Sunday) to 6
    // Local time minus UTC in minutes; set only by getLocalDateTime.
    int32_t utcOffsetMinutes;
    // The zone's standard offset (local minus UTC), set by the local breakdown.
    int64_t zoneDeltaMicros;
    // What a breakdown added to the UTC value.
    int64_t appliedDeltaMicros;
};

} // namespace kivo
