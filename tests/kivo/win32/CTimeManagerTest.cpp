// The time manager's clock, breakdowns, compositions, transition rules and
// date texts with the system's own zone; zones with daylight saving are in
// CTimeManagerZoneTest.
#include "kivo/win32/CTimeManager.h"

#include "kivo/TestText.h"
#include "kivo/win32/FileTimeConversions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::wideText;

namespace {

// Microseconds from 1900-01-01 to 1970-01-01: 25567 days of 86400 seconds, that is 2208988800
// seconds. Adding it moves a Unix time onto the manager's scale.
constexpr int64_t k1970 = 2208988800000000LL;

struct Fields {
    int year, month, day, hour, minute, second, millisecond, microsecond, dayOfWeek;
};

void expectFields(const DateTimeInfo& record, const Fields& expected) {
    EXPECT_EQ(record.year, expected.year);
    EXPECT_EQ(record.month, expected.month);
    EXPECT_EQ(record.day, expected.day);
    EXPECT_EQ(record.hour, expected.hour);
    EXPECT_EQ(record.minute, expected.minute);
    EXPECT_EQ(record.second, expected.second);
    EXPECT_EQ(record.millisecond, expected.millisecond);
    EXPECT_EQ(record.microsecond, expected.microsecond);
    EXPECT_EQ(record.dayOfWeek, expected.dayOfWeek);
}

// The day of the week is not copied, and the offset and delta members stay zero, so a test that
// needs them sets them itself.
DateTimeInfo recordOf(const Fields& fields) {
    DateTimeInfo record = {};
    record.year = fields.year;
    record.month = fields.month;
    record.day = fields.day;
    record.hour = fields.hour;
    record.minute = fields.minute;
    record.second = fields.second;
    record.millisecond = fields.millisecond;
    record.microsecond = fields.microsecond;
    return record;
}

class CTimeManagerTest : public ::testing::Test {
protected:
    P<CTimeManager> manager = make<CTimeManager>();
};

} // namespace

TEST_F(CTimeManagerTest, UTCBreakdownGivesTheCalendarFieldsDownToTheMicrosecond) {
    struct Case {
        int64_t micros;
        Fields fields;
    };
    // Values before 1900 must round down, not towards zero: -1 is the last microsecond of 1899, a
    // Sunday, with 999 in both the millisecond and the microsecond field. In the same way 1500
    // splits into 1 millisecond and 500 microseconds.
    const Case cases[] = {
        {0, {1900, 1, 1, 0, 0, 0, 0, 0, 1}},
        {k1970, {1970, 1, 1, 0, 0, 0, 0, 0, 4}},
        {1500, {1900, 1, 1, 0, 0, 0, 1, 500, 1}},
        {-1, {1899, 12, 31, 23, 59, 59, 999, 999, 0}},
        {k1970 + 1709210096789012LL, {2024, 2, 29, 12, 34, 56, 789, 12, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.micros);
        DateTimeInfo record = manager->getUTCDateTimeFromMicros(c.micros);
        expectFields(record, c.fields);
        EXPECT_EQ(record.utcOffsetMinutes, 0);
        EXPECT_EQ(record.zoneDeltaMicros, 0);
        EXPECT_EQ(record.appliedDeltaMicros, 0);
        // Only whole milliseconds can go through the millisecond call without losing the fields
        // expected here, which leaves the rows 0 and k1970.
        if (c.micros % 1000 == 0)
            expectFields(manager->getUTCDateTimeFromMillis(c.micros / 1000), c.fields);
    }
}

TEST_F(CTimeManagerTest, CompositionReadsYearToMillisecondAndDropsTheMicrosecondField) {
    struct Case {
        Fields fields;
        int64_t micros;
    };
    // The second row holds 999 in both fractional fields, yet only the milliseconds count: k1970 +
    // 999000, not k1970 + 999999.
    const Case cases[] = {
        {{1900, 1, 1, 0, 0, 0, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 999, 999, 0}, k1970 + 999000},
        {{1899, 12, 31, 23, 59, 59, 999, 0, 0}, -1000},
        {{2024, 2, 29, 12, 34, 56, 789, 12, 0}, k1970 + 1709210096789000LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.micros);
        DateTimeInfo record = recordOf(c.fields);
        // These three values contradict the date, as none of the rows falls on a Saturday. The
        // result must therefore come from the calendar and time fields alone.
        record.dayOfWeek = 6;
        record.utcOffsetMinutes = 99;
        record.appliedDeltaMicros = 12345;
        EXPECT_EQ(manager->getMicrosFromUTCDateTime(record), c.micros);
        EXPECT_EQ(manager->getMillisFromUTCDateTime(record), c.micros / 1000);
    }
}

TEST_F(CTimeManagerTest, OutsideTheCalendarValuesStayAndRecordsComposeToZero) {
    // One microsecond before 1601-01-01, where the FILETIME scale begins; 1900 lies 109207 days
    // after that date.
    const int64_t before1601 = -9435484800000000LL - 1;
    DateTimeInfo zero = manager->getUTCDateTimeFromMicros(before1601);
    expectFields(zero, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(manager->convertUTCToLocalMicros(before1601), before1601);
    EXPECT_EQ(manager->convertLocalToUTCMicros(before1601), before1601);

    // The year 70000 does not fit the 16-bit year of a SYSTEMTIME: cut down to it, it would become
    // 4464 and pass as a valid date.
    const Fields invalid[] = {
        {2021, 13, 1, 0, 0, 0, 0, 0, 0},
        {2021, 2, 30, 0, 0, 0, 0, 0, 0},
        {70000, 1, 1, 0, 0, 0, 0, 0, 0},
        {2021, 1, 1, -1, 0, 0, 0, 0, 0},
    };
    for (const Fields& fields : invalid) {
        // Zero is also the correct value of 1900-01-01 00:00, so a caller cannot recognise an
        // invalid record by the result.
        EXPECT_EQ(manager->getMicrosFromUTCDateTime(recordOf(fields)), 0);
        EXPECT_EQ(manager->getMicrosFromLocalDateTime(recordOf(fields)), 0);
        // A record that cannot be converted keeps its fields; month 13 comes back as 13.
        EXPECT_EQ(manager->convertUTCToLocal(recordOf(fields)).month, fields.month);
    }
}

TEST_F(CTimeManagerTest, LocalBreakdownAndCompositionUndoEachOther) {
    // A winter midnight, noon UTC on 2021-07-01 and the last microsecond of 2021, so that summer
    // time and a year's end are met if the system's zone has them.
    const int64_t values[] = {k1970, k1970 + 1625140800123456LL, k1970 + 1640995199999999LL};
    for (int64_t value : values) {
        SCOPED_TRACE(value);
        DateTimeInfo local = manager->getLocalDateTimeFromMicros(value);
        // The zone of the machine is unknown here, so the record is compared with the manager's
        // own answers instead of fixed offsets.
        EXPECT_EQ(local.appliedDeltaMicros, manager->getTimeZoneDeltaMicrosAt(value));
        EXPECT_EQ(local.zoneDeltaMicros, manager->getTimeZoneDeltaMicros());
        // Composition drops the microsecond field, so it is added back: 456 for the second value.
        EXPECT_EQ(manager->getMicrosFromLocalDateTime(local) + local.microsecond, value);
        EXPECT_EQ(manager->convertLocalToUTCMicros(manager->convertUTCToLocalMicros(value)), value);
    }
}

TEST_F(CTimeManagerTest, ClockReadsUTCOnTheScaleOf1900) {
    const int64_t first = manager->getTimeMicros();
    // Read between two microsecond readings, so it must lie between them once they are cut to
    // milliseconds.
    const int64_t millis = manager->getTimeMillis();
    const int64_t last = manager->getTimeMicros();
    EXPECT_LE(first / 1000, millis);
    EXPECT_LE(millis, last / 1000);
    const int64_t unixSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Two clocks read one after the other: seconds apart at the most.
    EXPECT_NEAR(double((last - k1970) / 1000000), double(unixSeconds), 5.0);
}

TEST(CTimeManagerTransitionTest, ComparesADateWithTheTransitionOfItsMonth) {
    struct Case {
        const char* name;
        SYSTEMTIME date;
        SYSTEMTIME rule;  // month, day of week, occurrence, hour, minute
        int expected;
    };
    // SYSTEMTIME: year, month, day of week, day, hour, minute, second, milliseconds.
    const SYSTEMTIME lastSundayOfMarch = {0, 3, 0, 5, 2, 0, 0, 0};
    // A rule's day field is an occurrence from 1 to 5, where 5 means the last one. March 2021 has
    // Sundays on 7, 14, 21 and 28, so its last Sunday is the 28th. The dates carry 0 as their day
    // of the week even where that is wrong (7 June 2021 was a Monday), so the comparison cannot
    // depend on that field.
    const Case cases[] = {
        {"earlier month", {2021, 2, 0, 28, 12, 0, 0, 0}, lastSundayOfMarch, -1},
        {"later month", {2021, 4, 0, 1, 0, 0, 0, 0}, lastSundayOfMarch, 1},
        {"day before", {2021, 3, 0, 27, 23, 59, 59, 999}, lastSundayOfMarch, -1},
        {"day after", {2021, 3, 0, 29, 0, 0, 0, 0}, lastSundayOfMarch, 1},
        {"hour before", {2021, 3, 0, 28, 1, 59, 0, 0}, lastSundayOfMarch, -1},
        {"at it", {2021, 3, 0, 28, 2, 0, 0, 0}, lastSundayOfMarch, 0},
        {"a millisecond after", {2021, 3, 0, 28, 2, 0, 0, 1}, lastSundayOfMarch, 1},
        {"a second after", {2021, 3, 0, 28, 2, 0, 1, 0}, lastSundayOfMarch, 1},
        {"minute after", {2021, 3, 0, 28, 2, 1, 0, 0}, lastSundayOfMarch, 1},
        {"fourth of four Sundays is the last", {2021, 2, 0, 28, 2, 0, 0, 0}, {0, 2, 0, 5, 2, 0, 0, 0}, 0},
        {"fifth of five Sundays", {2021, 5, 0, 30, 2, 0, 0, 0}, {0, 5, 0, 5, 2, 0, 0, 0}, 0},
        {"fourth of five Sundays", {2021, 5, 0, 23, 2, 0, 0, 0}, {0, 5, 0, 4, 2, 0, 0, 0}, 0},
        {"second Sunday", {2021, 3, 0, 14, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0}, 0},
        {"first Monday after a Tuesday start", {2021, 6, 0, 7, 0, 0, 0, 0}, {0, 6, 1, 1, 0, 0, 0, 0}, 0},
        {"first Sunday on the first", {2021, 8, 0, 1, 0, 0, 0, 0}, {0, 8, 0, 1, 0, 0, 0, 0}, 0},
        {"last Thursday of a leap February", {2024, 2, 0, 29, 0, 0, 0, 0}, {0, 2, 4, 5, 0, 0, 0, 0}, 0},
        {"occurrence 0 is day 0", {2021, 3, 0, 1, 0, 0, 0, 0}, {0, 3, 0, 0, 2, 0, 0, 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTimeManager::compareWithTransition(c.date, c.rule), c.expected) << c.name;
}

TEST_F(CTimeManagerTest, TextsAreTheUsersShortDateAndTheTimeWithoutSecondsOfTheValueItself) {
    // 2021-07-01 23:59:56.789, shown as given: no zone conversion.
    const int64_t value = k1970 + 1625183996789000LL;
    // 1 July 2021 was a Thursday, not day 0; GetDateFormatW works out the right day from the date,
    // so the field does not matter.
    SYSTEMTIME date = {2021, 7, 0, 1, 0, 0, 0, 0};
    SYSTEMTIME time = {0, 0, 0, 0, 23, 59, 0, 0};
    wchar_t expectedDate[100];
    wchar_t expectedTime[100];
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, expectedDate, 100), 0);
    ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, expectedTime, 100), 0);

    EXPECT_EQ(wideText(manager->formatDate(value)), expectedDate);
    EXPECT_EQ(wideText(manager->formatTime(value)), expectedTime);
    EXPECT_EQ(wideText(manager->formatDateTime(value)), std::wstring(expectedDate) + L" " + expectedTime);
    // The value has 56 seconds, and they must not show up in the text.
    EXPECT_EQ(wideText(manager->formatTime(value)).find(L"56"), std::wstring::npos);
    // Four seconds later it is 00:00:00.789 on 2 July, so the date text has to change.
    EXPECT_NE(wideText(manager->formatDate(value + 4000000)), expectedDate);

    const int64_t before1601 = -9435484800000000LL - 1;
    EXPECT_EQ(wideText(manager->formatDate(before1601)), L"");
    EXPECT_EQ(wideText(manager->formatTime(before1601)), L"");
    // Both parts are empty, and the space that normally joins them must be missing too.
    EXPECT_EQ(wideText(manager->formatDateTime(before1601)), L"");
}
