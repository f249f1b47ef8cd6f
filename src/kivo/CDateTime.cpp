/*
 * Converts between calendar fields and microsecond or millisecond values by way of the global
 * ITimeManager. Values coming in are always broken down as UTC, while now() takes local fields;
 * the stored offset later decides which way toMicros converts back. The millisecond methods only
 * scale the microsecond ones.
 */
#include "kivo/CDateTime.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/DateTimeInfo.h"
#include "kivo/ITimeManager.h"

namespace kivo {

namespace {

CDateTime dateTimeOf(const DateTimeInfo& record, int32_t utcOffsetMinutes) {
    return CDateTime(record.year, record.month, record.day, record.hour, record.minute, record.second,
                     utcOffsetMinutes);
}

} // namespace

CDateTime::CDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                     int32_t utcOffsetMinutes)
    : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_second(second),
      m_utcOffsetMinutes(utcOffsetMinutes) {}

CDateTime::CDateTime(const CDateTime& other)
    : CObject(), m_year(other.m_year), m_month(other.m_month), m_day(other.m_day), m_hour(other.m_hour),
      m_minute(other.m_minute), m_second(other.m_second), m_utcOffsetMinutes(other.m_utcOffsetMinutes) {}

CDateTime CDateTime::fromMicros(int64_t micros) {
    P<ITimeManager> time = getGlobalInstance<ITimeManager>();
    return dateTimeOf(time->getUTCDateTimeFromMicros(micros), kUTC);
}

CDateTime CDateTime::fromMillis(int64_t millis) {
    // The product must fit 64 bits, so millis may reach about 9.2e15 either side of zero.
    return fromMicros(millis * 1000);
}

CDateTime CDateTime::now() {
    P<ITimeManager> time = getGlobalInstance<ITimeManager>();
    // Fields and offset come from one reading of the clock, so they belong together.
    DateTimeInfo local = time->getLocalDateTime();
    return dateTimeOf(local, local.utcOffsetMinutes);
}

int64_t CDateTime::toMicros() const {
    DateTimeInfo record = DateTimeInfo();
    record.year = m_year;
    record.month = m_month;
    record.day = m_day;
    record.hour = m_hour;
    record.minute = m_minute;
    record.second = m_second;
    P<ITimeManager> time = getGlobalInstance<ITimeManager>();
    // Only equality with kUTC matters. An offset of 60 is neither applied nor copied into the
    // record; the time manager converts the fields as local time.
    if (m_utcOffsetMinutes == kUTC)
        return time->getMicrosFromUTCDateTime(record);
    return time->getMicrosFromLocalDateTime(record);
}

int64_t CDateTime::toMillis() const {
    // Fractions of a second are already gone: fromMillis(1500) keeps second 1, and toMillis then
    // gives 1000.
    return toMicros() / 1000;
}

} // namespace kivo
