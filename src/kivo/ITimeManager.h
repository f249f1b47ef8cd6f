// The clock, time zones and date texts. Time values count microseconds or
// milliseconds since 1900-01-01 00:00 UTC (1970-01-01 lies at 2,208,988,800
// seconds); a local time value counts local wall-clock time on the same
// scale. Milliseconds are microseconds divided by 1,000, truncated toward
// zero. No operation throws; a value or record outside the system's
// calendar (before 1601) gives an unchanged value, a zero record or an
// empty text.
#pragma once

#include "kivo/DateTimeInfo.h"
#include "kivo/IBase.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class String;

class ITimeManager : public virtual IBase {
public:
    // The current UTC time.
    virtual int64_t getTimeMillis() = 0;
    virtual int64_t getTimeMicros() = 0;
    // The current date and time to the second; the local one with its offset from UTC.
    virtual DateTimeInfo getLocalDateTime() = 0;
    virtual DateTimeInfo getUTCDateTime() = 0;
    // Year to second and the sub-second fields are read, and dayOfWeek is
    // filled; a record the system cannot convert comes back unchanged.
    virtual DateTimeInfo convertLocalToUTC(const DateTimeInfo& local) = 0;
    virtual DateTimeInfo convertUTCToLocal(const DateTimeInfo& utc) = 0;
    // The local breakdown of a UTC value, with the delta it applied.
    virtual DateTimeInfo getLocalDateTimeFromMillis(int64_t millis) = 0;
    virtual DateTimeInfo getLocalDateTimeFromMicros(int64_t micros) = 0;
    // The breakdown of a value without any zone conversion.
    virtual DateTimeInfo getUTCDateTimeFromMillis(int64_t millis) = 0;
    virtual DateTimeInfo getUTCDateTimeFromMicros(int64_t micros) = 0;
    // The UTC value of a record; its microsecond, dayOfWeek, offset and
    // delta fields are not read. 0 for a record that holds no valid date.
    virtual int64_t getMicrosFromLocalDateTime(DateTimeInfo local) = 0;
    virtual int64_t getMillisFromLocalDateTime(DateTimeInfo local) = 0;
    virtual int64_t getMillisFromUTCDateTime(const DateTimeInfo& utc) = 0;
    virtual int64_t getMicrosFromUTCDateTime(const DateTimeInfo& utc) = 0;
    // The zone's standard offset, local minus UTC, daylight saving not applied.
    virtual int64_t getTimeZoneDeltaMicros() = 0;
    // The offset in force at a UTC instant.
    virtual int64_t getTimeZoneDeltaMicrosAt(int64_t utcMicros) = 0;
    virtual int64_t convertUTCToLocalMicros(int64_t utcMicros) = 0;
    virtual int64_t convertLocalToUTCMicros(int64_t localMicros) = 0;
    // The user's short date, the time of day without seconds, and both
    // joined by a blank; no zone conversion (pass a local value for local
    // text). Empty when the system cannot format the value.
    virtual String formatDate(int64_t micros) = 0;
    virtual String formatTime(int64_t micros) = 0;
    virtual String formatDateTime(int64_t micros) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<ITimeManager> createGlobalInstance<ITimeManager>();

} // namespace kivo
