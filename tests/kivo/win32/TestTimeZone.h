// A time zone and a UTC clock of the test's choosing behind the time
// manager's seam. Its conversions are the system's own, handed this zone
// explicitly, so the zone's daylight-saving rules hold although Wine runs
// in one zone without them. The seam takes plain functions, so one test
// zone is in place at a time: the one made last.
#pragma once

#include "kivo/win32/TimeZoneFunctions.h"

#include <windows.h>

namespace kivo {
namespace test {

// A transition rule in the day-in-month form: occurrence 5 is the last.
inline SYSTEMTIME transitionRule(WORD month, WORD occurrence, WORD dayOfWeek, WORD hour) {
    SYSTEMTIME rule = {};
    rule.wMonth = month;
    rule.wDay = occurrence;
    rule.wDayOfWeek = dayOfWeek;
    rule.wHour = hour;
    return rule;
}

inline TIME_ZONE_INFORMATION zoneOf(LONG bias, LONG daylightBias, SYSTEMTIME daylightStart,
                                    SYSTEMTIME standardStart) {
    TIME_ZONE_INFORMATION zone = {};
    zone.Bias = bias;
    zone.DaylightBias = daylightBias;
    zone.DaylightDate = daylightStart;
    zone.StandardDate = standardStart;
    return zone;
}

// Central Europe: UTC+1, summer UTC+2 from the last Sunday of March 02:00
// to the last Sunday of October 03:00.
inline TIME_ZONE_INFORMATION centralEurope() {
    return zoneOf(-60, -60, transitionRule(3, 5, 0, 2), transitionRule(10, 5, 0, 3));
}

// US Eastern: UTC-5, summer UTC-4 from the second Sunday of March to the
// first Sunday of November, both at 02:00.
inline TIME_ZONE_INFORMATION usEastern() {
    return zoneOf(300, -60, transitionRule(3, 2, 0, 2), transitionRule(11, 1, 0, 2));
}

// US Eastern before 2007: summer from the first Sunday of April to the last
// Sunday of October.
inline TIME_ZONE_INFORMATION usEasternBefore2007() {
    return zoneOf(300, -60, transitionRule(4, 1, 0, 2), transitionRule(10, 5, 0, 2));
}

// Sydney: UTC+10, summer UTC+11 across the new year, from the first Sunday
// of October 02:00 to the first Sunday of April 03:00.
inline TIME_ZONE_INFORMATION sydney() {
    return zoneOf(-600, -60, transitionRule(10, 1, 0, 2), transitionRule(4, 1, 0, 3));
}

// India: UTC+5:30 all year.
inline TIME_ZONE_INFORMATION india() {
    return zoneOf(-330, 0, SYSTEMTIME(), SYSTEMTIME());
}

class TestTimeZone {
public:
    // The zone, with the zone of years before 2007 when given one; the clock
    // starts at 2021-01-01 00:00 UTC.
    explicit TestTimeZone(const TIME_ZONE_INFORMATION& zone, const TIME_ZONE_INFORMATION* before2007 = nullptr)
        : m_zone(zone), m_before2007(before2007 ? *before2007 : zone) {
        m_now = {};
        m_now.wYear = 2021;
        m_now.wMonth = 1;
        m_now.wDay = 1;
        current() = this;
    }
    ~TestTimeZone() {
        if (current() == this)
            current() = nullptr;
    }
    TestTimeZone(const TestTimeZone&) = delete;
    TestTimeZone& operator=(const TestTimeZone&) = delete;

    void setNow(const SYSTEMTIME& utc) { m_now = utc; }

    // Every function bound, as on a current system; without the system
    // conversions, as on one that lacks them, so that the time manager
    // applies the zone's rules itself.
    static win32::TimeZoneFunctions functions(bool withSystemConversions) {
        win32::TimeZoneFunctions table;
        table.getSystemTime = &getSystemTime;
        table.getLocalTime = &getLocalTime;
        table.getTimeZoneInformation = &getTimeZoneInformation;
        table.tzSpecificLocalTimeToSystemTime = withSystemConversions ? &toUTC : nullptr;
        table.systemTimeToTzSpecificLocalTime = withSystemConversions ? &toLocal : nullptr;
        table.getTimeZoneInformationForYear = withSystemConversions ? &forYear : nullptr;
        return table;
    }

private:
    static TestTimeZone*& current() {
        static TestTimeZone* zone = nullptr;
        return zone;
    }
    static const TIME_ZONE_INFORMATION* orOwn(const TIME_ZONE_INFORMATION* zone) {
        return zone ? zone : &current()->m_zone;
    }

    static VOID WINAPI getSystemTime(SYSTEMTIME* utc) { *utc = current()->m_now; }
    static VOID WINAPI getLocalTime(SYSTEMTIME* local) {
        SystemTimeToTzSpecificLocalTime(&current()->m_zone, &current()->m_now, local);
    }
    // Standard or daylight as the clock stands, as Windows answers.
    static DWORD WINAPI getTimeZoneInformation(TIME_ZONE_INFORMATION* zone) {
        const TestTimeZone& self = *current();
        *zone = self.m_zone;
        if (self.m_zone.DaylightDate.wMonth == 0)
            return TIME_ZONE_ID_UNKNOWN;
        SYSTEMTIME local;
        SystemTimeToTzSpecificLocalTime(&self.m_zone, &self.m_now, &local);
        FILETIME utcTime;
        FILETIME localTime;
        SystemTimeToFileTime(&self.m_now, &utcTime);
        SystemTimeToFileTime(&local, &localTime);
        LONGLONG aheadMinutes = (ticks(localTime) - ticks(utcTime)) / 600000000;
        return aheadMinutes == -(self.m_zone.Bias + self.m_zone.DaylightBias) ? TIME_ZONE_ID_DAYLIGHT
                                                                                : TIME_ZONE_ID_STANDARD;
    }
    static BOOL WINAPI toUTC(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local, SYSTEMTIME* utc) {
        return TzSpecificLocalTimeToSystemTime(orOwn(zone), local, utc);
    }
    static BOOL WINAPI toLocal(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc, SYSTEMTIME* local) {
        return SystemTimeToTzSpecificLocalTime(orOwn(zone), utc, local);
    }
    static BOOL WINAPI forYear(USHORT year, DYNAMIC_TIME_ZONE_INFORMATION*, TIME_ZONE_INFORMATION* zone) {
        *zone = year < 2007 ? current()->m_before2007 : current()->m_zone;
        return TRUE;
    }
    static LONGLONG ticks(const FILETIME& time) {
        return LONGLONG((ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    }

    TIME_ZONE_INFORMATION m_zone;
    TIME_ZONE_INFORMATION m_before2007;
    SYSTEMTIME m_now;
};

} // namespace test
} // namespace kivo
