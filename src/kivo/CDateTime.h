// A calendar date and time of day to the second, with a marker of the zone
// it counts in: utcOffsetMinutes 1440 means UTC, any other value local
// wall-clock time (-1440 when the offset is not known; the value is
// otherwise informative only). Used as a counted object and as a plain
// value; it never changes. Conversions go through the global time manager.
#pragma once

#include "kivo/CObject.h"

#include <cstdint>

namespace kivo {

class CDateTime : public CObject {
public:
    static constexpr int32_t kUTC = 1440;
    static constexpr int32_t kUnknownOffset = -1440;

    CDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              int32_t utcOffsetMinutes);
    // A copy is a new object with a count of its own.
    CDateTime(const CDateTime& other);
    CDateTime& operator=(const CDateTime&) = delete;

    // The UTC date and time of a value, the fraction of its second dropped.
    static CDateTime fromMicros(int64_t micros);
    static CDateTime fromMillis(int64_t millis);
    // The current local date and time with its offset from UTC.
    static CDateTime now();

    int32_t getYear() const { return m_year; }
    int32_t getMonth() const { return m_month; }
    int32_t getDay() const { return m_day; }
    int32_t getHour() const { return m_hour; }
    int32_t getMinute() const { return m_minute; }
    int32_t getSecond() const { return m_second; }

    // The UTC value, converting local wall-clock time as local time.
    int64_t toMicros() const;
    int64_t toMillis() const;

private:
    int32_t m_year;
    int32_t m_month;
    int32_t m_day;
    int32_t m_hour;
    int32_t m_minute;
    int32_t m_second;
    int32_t m_utcOffsetMinutes;
};

} // namespace kivo
