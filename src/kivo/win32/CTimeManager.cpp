#include "kivo/win32/CTimeManager.h"

#include "kivo/win32/FileTimeConversions.h"

#include <objbase.h>

#include <vector>

namespace kivo {
namespace win32 {

namespace {

constexpr int64_t kMicrosPerMilli = 1000;

int64_t minutesInMicros(LONG minutes) {
    return int64_t(minutes) * 60000000;
}

// The fields year to millisecond as a system time; false for a field no
// system time can hold.
bool toSystemTime(const DateTimeInfo& record, SYSTEMTIME* out) {
    const int32_t fields[] = {record.year,   record.month,  record.day,        record.hour,
                              record.minute, record.second, record.millisecond};
    for (int32_t field : fields) {
        if (field < 0 || field > 0xFFFF)
            return false;
    }
    *out = SYSTEMTIME();
    out->wYear = WORD(record.year);
    out->wMonth = WORD(record.month);
    out->wDay = WORD(record.day);
    out->wHour = WORD(record.hour);
    out->wMinute = WORD(record.minute);
    out->wSecond = WORD(record.second);
    out->wMilliseconds = WORD(record.millisecond);
    return true;
}

bool recordToMicros(const DateTimeInfo& record, int64_t* out) {
    SYSTEMTIME time;
    FILETIME fileTime;
    if (!toSystemTime(record, &time) || !SystemTimeToFileTime(&time, &fileTime))
        return false;
    *out = fileTimeToMicros(&fileTime);
    return true;
}

// A record of year to second and the day of the week; every other field 0.
DateTimeInfo recordOf(const SYSTEMTIME& time) {
    DateTimeInfo record = DateTimeInfo();
    record.year = time.wYear;
    record.month = time.wMonth;
    record.day = time.wDay;
    record.hour = time.wHour;
    record.minute = time.wMinute;
    record.second = time.wSecond;
    record.dayOfWeek = time.wDayOfWeek;
    return record;
}

// A record converted between zones keeps the fraction of its second: zone
// offsets are whole minutes.
DateTimeInfo convertedRecord(const SYSTEMTIME& converted, const DateTimeInfo& source) {
    DateTimeInfo record = recordOf(converted);
    record.millisecond = source.millisecond;
    record.microsecond = source.microsecond;
    return record;
}

// value moved by the span between two system times. The system's zone
// conversions work in whole milliseconds; this keeps the microseconds.
int64_t shifted(int64_t value, const SYSTEMTIME& from, const SYSTEMTIME& to) {
    return value + (systemTimeToMicros(&to) - systemTimeToMicros(&from));
}

// Daylight saving is in force after its start (c1 >= 0) and before its end
// (c2 < 0); a summer across the new year needs only one of the two.
bool daylightSavingInForce(const TIME_ZONE_INFORMATION& zone, int c1, int c2) {
    if (zone.DaylightDate.wMonth < zone.StandardDate.wMonth)
        return c1 >= 0 && c2 < 0;
    return c1 >= 0 || c2 < 0;
}

// 0 for Sunday, in the proleptic Gregorian calendar.
int dayOfWeek(int year, int month, int day) {
    static const int monthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + monthOffsets[month - 1] + day) % 7;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int compareNumbers(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

typedef int(WINAPI* FormatFunction)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

// The text of the user's locale for a value (the date functions read only
// its date, the time functions only its time of day); empty when the system
// cannot make it.
String formatted(FormatFunction format, DWORD flags, int64_t micros) {
    SYSTEMTIME time;
    if (!microsToSystemTime(micros, &time))
        return String();
    int length = format(LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
    if (length <= 0)
        return String();
    std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
    if (format(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer.data(), length + 1) <= 0)
        return String();
    return String::fromWChar(buffer.data());
}

} // namespace

CTimeManager::CTimeManager() : m_zone(bindSystemTimeZoneFunctions()) {}

CTimeManager::CTimeManager(const TimeZoneFunctions& zone) : m_zone(zone) {}

// ---- the clock

int64_t CTimeManager::getTimeMillis() {
    return getTimeMicros() / kMicrosPerMilli;
}

int64_t CTimeManager::getTimeMicros() {
    FILETIME now;
    if (FAILED(CoFileTimeNow(&now)))
        GetSystemTimeAsFileTime(&now);
    return fileTimeToMicros(&now);
}

DateTimeInfo CTimeManager::getUTCDateTime() {
    SYSTEMTIME now;
    m_zone.getSystemTime(&now);
    return recordOf(now);
}

DateTimeInfo CTimeManager::getLocalDateTime() {
    SYSTEMTIME now;
    m_zone.getLocalTime(&now);
    DateTimeInfo record = recordOf(now);
    // From the bias in force, not from the two clocks' hours, which differ
    // by a day's worth across midnight.
    TIME_ZONE_INFORMATION zone;
    LONG bias = 0;
    switch (m_zone.getTimeZoneInformation(&zone)) {
    case TIME_ZONE_ID_DAYLIGHT: bias = zone.Bias + zone.DaylightBias; break;
    case TIME_ZONE_ID_STANDARD: bias = zone.Bias + zone.StandardBias; break;
    case TIME_ZONE_ID_UNKNOWN: bias = zone.Bias; break;
    default: break;
    }
    record.utcOffsetMinutes = -bias;
    return record;
}

// ---- records between UTC and local time

DateTimeInfo CTimeManager::convertLocalToUTC(const DateTimeInfo& local) {
    SYSTEMTIME time;
    SYSTEMTIME utc;
    if (!m_zone.tzSpecificLocalTimeToSystemTime || !toSystemTime(local, &time) ||
        !m_zone.tzSpecificLocalTimeToSystemTime(nullptr, &time, &utc))
        return local;
    return convertedRecord(utc, local);
}

DateTimeInfo CTimeManager::convertUTCToLocal(const DateTimeInfo& utc) {
    SYSTEMTIME time;
    if (!m_zone.systemTimeToTzSpecificLocalTime || !toSystemTime(utc, &time))
        return utc;
    TIME_ZONE_INFORMATION yearZone;
    const TIME_ZONE_INFORMATION* zone = nullptr;
    if (m_zone.getTimeZoneInformationForYear && m_zone.getTimeZoneInformationForYear(time.wYear, nullptr, &yearZone))
        zone = &yearZone;
    SYSTEMTIME local;
    if (!m_zone.systemTimeToTzSpecificLocalTime(zone, &time, &local))
        return utc;
    return convertedRecord(local, utc);
}

// ---- breaking values down

DateTimeInfo CTimeManager::breakDown(int64_t micros, bool local) {
    int64_t delta = local ? getTimeZoneDeltaMicrosAt(micros) : 0;
    int64_t shown = micros + delta;
    SYSTEMTIME time;
    if (!microsToSystemTime(shown, &time))
        return DateTimeInfo();
    DateTimeInfo record = recordOf(time);
    record.millisecond = time.wMilliseconds;
    int64_t wholeMillis = systemTimeToMicros(&time);
    record.microsecond = wholeMillis < shown ? int32_t(shown - wholeMillis) : 0;
    record.zoneDeltaMicros = local ? getTimeZoneDeltaMicros() : 0;
    record.appliedDeltaMicros = delta;
    return record;
}

DateTimeInfo CTimeManager::getLocalDateTimeFromMillis(int64_t millis) {
    return getLocalDateTimeFromMicros(millis * kMicrosPerMilli);
}

DateTimeInfo CTimeManager::getLocalDateTimeFromMicros(int64_t micros) {
    return breakDown(micros, true);
}

DateTimeInfo CTimeManager::getUTCDateTimeFromMillis(int64_t millis) {
    return getUTCDateTimeFromMicros(millis * kMicrosPerMilli);
}

DateTimeInfo CTimeManager::getUTCDateTimeFromMicros(int64_t micros) {
    return breakDown(micros, false);
}

// ---- composing values

int64_t CTimeManager::getMicrosFromLocalDateTime(DateTimeInfo local) {
    int64_t value = 0;
    if (!recordToMicros(local, &value))
        return 0;
    // As a local time: the delta at the instant whose UTC value equals the
    // local value would be the other side's in the hours next to a change.
    return convertLocalToUTCMicros(value);
}

int64_t CTimeManager::getMillisFromLocalDateTime(DateTimeInfo local) {
    return getMicrosFromLocalDateTime(local) / kMicrosPerMilli;
}

int64_t CTimeManager::getMillisFromUTCDateTime(const DateTimeInfo& utc) {
    return getMicrosFromUTCDateTime(utc) / kMicrosPerMilli;
}

int64_t CTimeManager::getMicrosFromUTCDateTime(const DateTimeInfo& utc) {
    int64_t value = 0;
    return recordToMicros(utc, &value) ? value : 0;
}

// ---- zone deltas and value conversions

int64_t CTimeManager::getTimeZoneDeltaMicros() {
    TIME_ZONE_INFORMATION zone;
    if (m_zone.getTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return 0;
    return -minutesInMicros(zone.Bias);
}

int64_t CTimeManager::getTimeZoneDeltaMicrosAt(int64_t utcMicros) {
    return convertUTCToLocalMicros(utcMicros) - utcMicros;
}

int64_t CTimeManager::convertUTCToLocalMicros(int64_t utcMicros) {
    SYSTEMTIME time;
    if (!microsToSystemTime(utcMicros, &time))
        return utcMicros;
    SYSTEMTIME local;
    if (m_zone.systemTimeToTzSpecificLocalTime && m_zone.systemTimeToTzSpecificLocalTime(nullptr, &time, &local))
        return shifted(utcMicros, time, local);

    TIME_ZONE_INFORMATION zone;
    if (m_zone.getTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return utcMicros;
    if (zone.DaylightDate.wMonth == 0)
        return utcMicros - minutesInMicros(zone.Bias);
    int64_t standard = utcMicros - minutesInMicros(zone.Bias + zone.StandardBias);
    int64_t daylight = utcMicros - minutesInMicros(zone.Bias + zone.DaylightBias);
    SYSTEMTIME standardTime;
    SYSTEMTIME daylightTime;
    if (!microsToSystemTime(standard, &standardTime) || !microsToSystemTime(daylight, &daylightTime))
        return standard;
    int c1 = compareWithTransition(standardTime, zone.DaylightDate);
    int c2 = compareWithTransition(daylightTime, zone.StandardDate);
    // The two readings fall in different years only around the new year.
    if (daylightTime.wYear > standardTime.wYear)
        c2 = 1;
    else if (daylightTime.wYear < standardTime.wYear)
        c1 = 1;
    return daylightSavingInForce(zone, c1, c2) ? daylight : standard;
}

int64_t CTimeManager::convertLocalToUTCMicros(int64_t localMicros) {
    TIME_ZONE_INFORMATION zone;
    bool known = m_zone.getTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
    SYSTEMTIME time;
    if (!microsToSystemTime(localMicros, &time))
        return localMicros;
    SYSTEMTIME utc;
    if (m_zone.tzSpecificLocalTimeToSystemTime &&
        m_zone.tzSpecificLocalTimeToSystemTime(known ? &zone : nullptr, &time, &utc))
        return shifted(localMicros, time, utc);

    if (!known)
        return localMicros;
    if (zone.DaylightDate.wMonth == 0)
        return localMicros + minutesInMicros(zone.Bias);
    int c1 = compareWithTransition(time, zone.DaylightDate);
    int c2 = compareWithTransition(time, zone.StandardDate);
    LONG bias = zone.Bias + (daylightSavingInForce(zone, c1, c2) ? zone.DaylightBias : zone.StandardBias);
    return localMicros + minutesInMicros(bias);
}

int CTimeManager::compareWithTransition(const SYSTEMTIME& date, const SYSTEMTIME& rule) {
    if (date.wMonth != rule.wMonth)
        return compareNumbers(date.wMonth, rule.wMonth);
    // The first such weekday of the month, then one week on per occurrence
    // while the month lasts: occurrence 5 gives the last one.
    int firstWeekday = dayOfWeek(date.wYear, date.wMonth, 1);
    int candidate = 1 + rule.wDayOfWeek - firstWeekday + (firstWeekday > rule.wDayOfWeek ? 7 : 0);
    int transitionDay = 0;
    int lastDay = daysInMonth(date.wYear, date.wMonth);
    for (int occurrence = 1; occurrence <= rule.wDay && candidate <= lastDay; ++occurrence) {
        transitionDay = candidate;
        candidate += 7;
    }
    if (int byDay = compareNumbers(date.wDay, transitionDay))
        return byDay;
    if (int byHour = compareNumbers(date.wHour, rule.wHour))
        return byHour;
    if (int byMinute = compareNumbers(date.wMinute, rule.wMinute))
        return byMinute;
    return date.wSecond > 0 || date.wMilliseconds > 0 ? 1 : 0;
}

// ---- texts

String CTimeManager::formatDate(int64_t micros) {
    return formatted(&GetDateFormatW, DATE_SHORTDATE, micros);
}

String CTimeManager::formatTime(int64_t micros) {
    return formatted(&GetTimeFormatW, TIME_NOSECONDS, micros);
}

String CTimeManager::formatDateTime(int64_t micros) {
    String date = formatDate(micros);
    if (date->isEmpty())
        return date;
    String time = formatTime(micros);
    if (time->isEmpty())
        return date;
    return date + L" " + time;
}

} // namespace win32
} // namespace kivo
