// The clock, time zones and date texts of Windows. The zone conversions use
// the system's functions where it has them and otherwise the zone's
// daylight-saving rules read with GetTimeZoneInformation. Holds no state
// beyond the functions bound by its constructor, and no lock.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ITimeManager.h"
#include "kivo/String.h"
#include "kivo/win32/TimeZoneFunctions.h"

#include <windows.h>

#include <cstdint>

namespace kivo {
namespace win32 {

class CTimeManager : public CObject, public virtual ITimeManager {
public:
    // With the system's clock and zone.
    CTimeManager();
    explicit CTimeManager(const TimeZoneFunctions& zone);

    int64_t getTimeMillis() override;
    int64_t getTimeMicros() override;
    DateTimeInfo getLocalDateTime() override;
    DateTimeInfo getUTCDateTime() override;
    DateTimeInfo convertLocalToUTC(const DateTimeInfo& local) override;
    DateTimeInfo convertUTCToLocal(const DateTimeInfo& utc) override;
    DateTimeInfo getLocalDateTimeFromMillis(int64_t millis) override;
    DateTimeInfo getLocalDateTimeFromMicros(int64_t micros) override;
    DateTimeInfo getUTCDateTimeFromMillis(int64_t millis) override;
    DateTimeInfo getUTCDateTimeFromMicros(int64_t micros) override;
    int64_t getMicrosFromLocalDateTime(DateTimeInfo local) override;
    int64_t getMillisFromLocalDateTime(DateTimeInfo local) override;
    int64_t getMillisFromUTCDateTime(const DateTimeInfo& utc) override;
    int64_t getMicrosFromUTCDateTime(const DateTimeInfo& utc) override;
    int64_t getTimeZoneDeltaMicros() override;
    int64_t getTimeZoneDeltaMicrosAt(int64_t utcMicros) override;
    int64_t convertUTCToLocalMicros(int64_t utcMicros) override;
    int64_t convertLocalToUTCMicros(int64_t localMicros) override;
    String formatDate(int64_t micros) override;
    String formatTime(int64_t micros) override;
    String formatDateTime(int64_t micros) override;

    // -1, 0 or 1 as date lies before, at or after the transition of rule in
    // date's month and year: rule in the day-in-month form (month, day of
    // week, occurrence 1 to 5 in wDay, 5 meaning the last; hour, minute).
    // A date in another month compares by month alone.
    static int compareWithTransition(const SYSTEMTIME& date, const SYSTEMTIME& rule);

private:
    DateTimeInfo breakDown(int64_t micros, bool local);

    TimeZoneFunctions m_zone;
};

} // namespace win32
} // namespace kivo
