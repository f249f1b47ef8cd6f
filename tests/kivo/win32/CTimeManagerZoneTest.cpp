// The time manager in zones with daylight saving, driven through its seam:
// each case runs with the system's conversion functions and again without
// them, where the manager applies the zone's transition rules itself.
#include "kivo/win32/CTimeManager.h"

#include "kivo/win32/FileTimeConversions.h"
#include "kivo/win32/TestTimeZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::TestTimeZone;

namespace {

constexpr int64_t kMicrosPerMinute = 60000000;

struct Instant {
    WORD year, month, day, hour, minute;
};

std::string textOf(const Instant& at) {
    // Large enough for any WORD values: five fields of up to five digits, four separators and the
    // terminator make 30 characters.
    char text[32];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u", at.year, at.month, at.day, at.hour, at.minute);
    return text;
}

// The instant as a system time with its day of the week.
SYSTEMTIME systemTimeOf(const Instant& at) {
    SYSTEMTIME time = {};
    time.wYear = at.year;
    time.wMonth = at.month;
    time.wDay = at.day;
    time.wHour = at.hour;
    time.wMinute = at.minute;
    // The round trip through microseconds writes the whole structure anew and so fills in the day
    // of the week, which an Instant does not have.
    microsToSystemTime(systemTimeToMicros(&time), &time);
    return time;
}

// Gives the instant on the same scale as the manager's values, so the tests can compare the two
// directly.
int64_t microsOf(const Instant& at) {
    SYSTEMTIME time = systemTimeOf(at);
    return systemTimeToMicros(&time);
}

// Seconds, fractions, day of the week and deltas stay zero; tests that need them set them
// afterwards.
DateTimeInfo recordOf(const Instant& at) {
    DateTimeInfo record = {};
    record.year = at.year;
    record.month = at.month;
    record.day = at.day;
    record.hour = at.hour;
    record.minute = at.minute;
    return record;
}

// Builds the zone's rules on demand, so a table row can name its zone and each test run gets its
// own copy.
typedef TIME_ZONE_INFORMATION (*Zone)();

// The same instant in UTC and as local wall-clock time.
struct Pair {
    const char* zoneName;
    Zone zone;
    Instant utc;
    Instant local;
    // May exceed a millisecond: 1500 shows up as 1 in the millisecond field and 500 in the
    // microsecond field.
    int64_t subMillisecond;  // microseconds added to both
};

// UTC instants, both sides of every transition.
const Pair kUTCToLocal[] = {
    {"Central Europe", kivo::test::centralEurope, {2021, 7, 1, 12, 0}, {2021, 7, 1, 14, 0}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 12, 1, 12, 0}, {2021, 12, 1, 13, 0}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 3, 28, 0, 59}, {2021, 3, 28, 1, 59}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 3, 28, 1, 0}, {2021, 3, 28, 3, 0}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 10, 31, 0, 59}, {2021, 10, 31, 2, 59}, 500},
    {"Central Europe", kivo::test::centralEurope, {2021, 10, 31, 1, 0}, {2021, 10, 31, 2, 0}, 0},
    // Standard time on the last evening of the year: local daylight time
    // would already be in the new year.
    {"Central Europe", kivo::test::centralEurope, {2021, 12, 31, 22, 30}, {2021, 12, 31, 23, 30}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 12, 31, 23, 30}, {2022, 1, 1, 0, 30}, 0},
    {"US Eastern", kivo::test::usEastern, {2021, 3, 14, 6, 59}, {2021, 3, 14, 1, 59}, 0},
    {"US Eastern", kivo::test::usEastern, {2021, 3, 14, 7, 0}, {2021, 3, 14, 3, 0}, 1500},
    {"US Eastern", kivo::test::usEastern, {2021, 11, 7, 5, 59}, {2021, 11, 7, 1, 59}, 0},
    {"US Eastern", kivo::test::usEastern, {2021, 11, 7, 6, 0}, {2021, 11, 7, 1, 0}, 0},
    {"US Eastern", kivo::test::usEastern, {2021, 1, 1, 3, 0}, {2020, 12, 31, 22, 0}, 0},
    {"Sydney", kivo::test::sydney, {2021, 4, 3, 15, 59}, {2021, 4, 4, 2, 59}, 0},
    {"Sydney", kivo::test::sydney, {2021, 4, 3, 16, 0}, {2021, 4, 4, 2, 0}, 0},
    {"Sydney", kivo::test::sydney, {2021, 10, 2, 15, 59}, {2021, 10, 3, 1, 59}, 0},
    {"Sydney", kivo::test::sydney, {2021, 10, 2, 16, 0}, {2021, 10, 3, 3, 0}, 0},
    {"Sydney", kivo::test::sydney, {2021, 7, 1, 0, 0}, {2021, 7, 1, 10, 0}, 0},
    {"Sydney", kivo::test::sydney, {2021, 12, 31, 13, 30}, {2022, 1, 1, 0, 30}, 999},
    {"India", kivo::test::india, {2021, 7, 1, 20, 0}, {2021, 7, 2, 1, 30}, 1500},
};

// Local times that exist once, both sides of every transition.
const Pair kLocalToUTC[] = {
    {"Central Europe", kivo::test::centralEurope, {2021, 3, 28, 0, 30}, {2021, 3, 28, 1, 30}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 3, 28, 1, 30}, {2021, 3, 28, 3, 30}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 10, 30, 23, 30}, {2021, 10, 31, 1, 30}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 10, 31, 2, 30}, {2021, 10, 31, 3, 30}, 0},
    {"Central Europe", kivo::test::centralEurope, {2021, 7, 1, 12, 0}, {2021, 7, 1, 14, 0}, 0},
    {"US Eastern", kivo::test::usEastern, {2021, 3, 14, 6, 30}, {2021, 3, 14, 1, 30}, 0},
    {"US Eastern", kivo::test::usEastern, {2021, 3, 14, 7, 30}, {2021, 3, 14, 3, 30}, 0},
    {"US Eastern", kivo::test::usEastern, {2021, 11, 7, 4, 30}, {2021, 11, 7, 0, 30}, 0},
    {"US Eastern", kivo::test::usEastern, {2021, 11, 7, 7, 30}, {2021, 11, 7, 2, 30}, 0},
    {"Sydney", kivo::test::sydney, {2021, 4, 3, 14, 30}, {2021, 4, 4, 1, 30}, 0},
    {"Sydney", kivo::test::sydney, {2021, 4, 3, 17, 30}, {2021, 4, 4, 3, 30}, 0},
    {"Sydney", kivo::test::sydney, {2021, 10, 2, 15, 30}, {2021, 10, 3, 1, 30}, 0},
    {"Sydney", kivo::test::sydney, {2021, 10, 2, 16, 30}, {2021, 10, 3, 3, 30}, 0},
    {"India", kivo::test::india, {2021, 7, 1, 20, 0}, {2021, 7, 2, 1, 30}, 0},
};

class CTimeManagerZoneTest : public ::testing::TestWithParam<bool> {
protected:
    // The functions come from a static member that is given no zone, so the unnamed parameter
    // makes the caller create its TestTimeZone before asking for a manager.
    P<CTimeManager> managerFor(const TestTimeZone&) {
        return make<CTimeManager>(TestTimeZone::functions(GetParam()));
    }
};

std::string rowName(const Pair& pair) {
    return std::string(pair.zoneName) + " " + textOf(pair.utc) + " UTC is " + textOf(pair.local);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Conversions, CTimeManagerZoneTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The names become part of the test names, where GoogleTest accepts
                             // no spaces and no duplicates.
                             return std::string(info.param ? "SystemFunctions" : "ZoneRules");
                         });

TEST_P(CTimeManagerZoneTest, UTCValuesShowTheLocalTimeOfTheirSideOfEachTransition) {
    // In Central Europe 00:59 UTC on 28 March 2021 is 01:59, while 01:00 UTC is already 03:00. On
    // 31 October 00:59 UTC is 02:59 and 01:00 UTC is 02:00 again, so the offset has to be chosen
    // from the UTC value: the local hour from 02:00 occurs twice.
    for (const Pair& pair : kUTCToLocal) {
        SCOPED_TRACE(rowName(pair));
        TestTimeZone zone(pair.zone());
        P<CTimeManager> manager = managerFor(zone);
        const int64_t utc = microsOf(pair.utc) + pair.subMillisecond;
        // Taken from the two clock readings of the row and not from the zone's rules, so the
        // expectation stays independent of the code under test. Central European summer gives
        // 7200000000, and US Eastern on New Year's Eve gives -18000000000.
        const int64_t delta = microsOf(pair.local) - microsOf(pair.utc);
        EXPECT_EQ(manager->convertUTCToLocalMicros(utc), utc + delta);
        EXPECT_EQ(manager->getTimeZoneDeltaMicrosAt(utc), delta);

        DateTimeInfo local = manager->getLocalDateTimeFromMicros(utc);
        EXPECT_EQ(local.year, pair.local.year);
        EXPECT_EQ(local.month, pair.local.month);
        EXPECT_EQ(local.day, pair.local.day);
        EXPECT_EQ(local.hour, pair.local.hour);
        EXPECT_EQ(local.minute, pair.local.minute);
        // The weekday must belong to the local date, which differs from the UTC date in rows that
        // cross midnight.
        EXPECT_EQ(local.dayOfWeek, systemTimeOf(pair.local).wDayOfWeek);
        EXPECT_EQ(local.millisecond * 1000 + local.microsecond, pair.subMillisecond);
        EXPECT_EQ(local.appliedDeltaMicros, delta);
        // Bias counts minutes from local time to UTC, hence the sign. Central Europe has -60, so
        // this stays at 3600000000 in July too, when the applied delta is twice that.
        EXPECT_EQ(local.zoneDeltaMicros, -pair.zone().Bias * kMicrosPerMinute);
    }
}

TEST_P(CTimeManagerZoneTest, LocalTimesOnEitherSideOfEachTransitionComposeToTheirUTCValue) {
    // The rows leave out local times that a transition skips or repeats, such as 02:30 in Central
    // Europe on 28 March and 31 October 2021. These tests therefore fix no result for them.
    for (const Pair& pair : kLocalToUTC) {
        SCOPED_TRACE(rowName(pair));
        TestTimeZone zone(pair.zone());
        P<CTimeManager> manager = managerFor(zone);
        const int64_t utc = microsOf(pair.utc);
        // The 250 microseconds must pass through unchanged, which a conversion that works in whole
        // milliseconds would lose.
        EXPECT_EQ(manager->convertLocalToUTCMicros(microsOf(pair.local) + 250), utc + 250);
        EXPECT_EQ(manager->getMicrosFromLocalDateTime(recordOf(pair.local)), utc);
        EXPECT_EQ(manager->getMillisFromLocalDateTime(recordOf(pair.local)), utc / 1000);
    }
}

TEST(CTimeManagerCurrentZoneTest, ZoneDeltaIsTheStandardOffsetInSummerAndWinter) {
    struct Case {
        Zone zone;
        int64_t delta;
    };
    const Case cases[] = {
        {kivo::test::centralEurope, 60 * kMicrosPerMinute},
        {kivo::test::usEastern, -300 * kMicrosPerMinute},
        {kivo::test::india, 330 * kMicrosPerMinute},
    };
    for (const Case& c : cases) {
        TestTimeZone zone(c.zone());
        P<CTimeManager> manager = make<CTimeManager>(TestTimeZone::functions(true));
        for (const Instant& now : {Instant{2021, 1, 15, 12, 0}, Instant{2021, 7, 15, 12, 0}}) {
            SCOPED_TRACE(textOf(now));
            // July lies within summer time for Central Europe and US Eastern, yet the expected
            // delta stays the same as in January: 60 minutes for Central Europe, although its
            // clocks are then 120 minutes ahead of UTC.
            zone.setNow(systemTimeOf(now));
            EXPECT_EQ(manager->getTimeZoneDeltaMicros(), c.delta);
        }
    }
}

TEST(CTimeManagerCurrentZoneTest, CurrentLocalRecordTakesItsOffsetFromTheBiasInForceAlsoAcrossMidnight) {
    struct Case {
        const char* zoneName;
        Zone zone;
        Instant utc;
        Instant local;
        int32_t offset;
    };
    // The offset is the negated sum of the zone's bias and the seasonal one: in July US Eastern
    // has -(300 - 60) = -240 and Central Europe -(-60 - 60) = 120. Sydney is on standard time in
    // July, which gives 600.
    const Case cases[] = {
        // Hours alone would give -1380, -1320, +1200 and -1140.
        {"Central Europe", kivo::test::centralEurope, {2021, 12, 1, 23, 30}, {2021, 12, 2, 0, 30}, 60},
        {"Central Europe", kivo::test::centralEurope, {2021, 7, 1, 23, 30}, {2021, 7, 2, 1, 30}, 120},
        {"US Eastern", kivo::test::usEastern, {2021, 7, 2, 2, 30}, {2021, 7, 1, 22, 30}, -240},
        {"India", kivo::test::india, {2021, 7, 1, 20, 0}, {2021, 7, 2, 1, 30}, 330},
        {"Sydney", kivo::test::sydney, {2021, 7, 1, 12, 0}, {2021, 7, 1, 22, 0}, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zoneName) + " " + textOf(c.utc));
        TestTimeZone zone(c.zone());
        P<CTimeManager> manager = make<CTimeManager>(TestTimeZone::functions(true));
        SYSTEMTIME now = systemTimeOf(c.utc);
        now.wSecond = 42;
        // Set so that the checks below can tell a dropped fraction from one that was zero anyway:
        // the current records keep the 42 seconds but report 0 milliseconds.
        now.wMilliseconds = 123;
        zone.setNow(now);

        DateTimeInfo local = manager->getLocalDateTime();
        EXPECT_EQ(local.utcOffsetMinutes, c.offset);
        EXPECT_EQ(local.day, c.local.day);
        EXPECT_EQ(local.hour, c.local.hour);
        EXPECT_EQ(local.minute, c.local.minute);
        EXPECT_EQ(local.second, 42);
        EXPECT_EQ(local.millisecond, 0);
        // In the first row it is Wednesday in UTC but already Thursday in local time.
        EXPECT_EQ(local.dayOfWeek, systemTimeOf(c.local).wDayOfWeek);

        DateTimeInfo utc = manager->getUTCDateTime();
        EXPECT_EQ(utc.day, c.utc.day);
        EXPECT_EQ(utc.hour, c.utc.hour);
        EXPECT_EQ(utc.second, 42);
        EXPECT_EQ(utc.millisecond, 0);
        EXPECT_EQ(utc.utcOffsetMinutes, 0);
        EXPECT_EQ(utc.dayOfWeek, now.wDayOfWeek);
    }
}

TEST(CTimeManagerZoneRecordTest, RecordsConvertWithTheZoneOfTheirYearAndKeepTheFractionOfTheirSecond) {
    const TIME_ZONE_INFORMATION old = kivo::test::usEasternBefore2007();
    // The second argument supplies the rules for the older years, the first those of the active
    // zone.
    TestTimeZone zone(kivo::test::usEastern(), &old);
    P<CTimeManager> manager = make<CTimeManager>(TestTimeZone::functions(true));
    struct Case {
        Instant utc;
        Instant local;
    };
    // With the rules of 2021, summer time in 2006 would have begun on 12 March, and the first row
    // would show 08:00 instead of 07:00. An hour's difference thus reveals that the wrong year's
    // rules were used.
    const Case cases[] = {
        {{2006, 3, 20, 12, 0}, {2006, 3, 20, 7, 0}},   // summer time began on 2 April 2006
        {{2021, 3, 20, 12, 0}, {2021, 3, 20, 8, 0}},   // and on 14 March 2021
        {{2021, 11, 7, 5, 59}, {2021, 11, 7, 1, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(textOf(c.utc));
        DateTimeInfo utc = recordOf(c.utc);
        utc.second = 7;
        utc.millisecond = 500;
        utc.microsecond = 250;
        // Stale on purpose: the weekday must be worked out anew and the delta cleared. A copied 6
        // would show in the first and last rows, whose local dates are a Monday and a Sunday.
        utc.dayOfWeek = 6;
        utc.appliedDeltaMicros = 99;
        DateTimeInfo local = manager->convertUTCToLocal(utc);
        EXPECT_EQ(local.year, c.local.year);
        EXPECT_EQ(local.month, c.local.month);
        EXPECT_EQ(local.day, c.local.day);
        EXPECT_EQ(local.hour, c.local.hour);
        EXPECT_EQ(local.minute, c.local.minute);
        EXPECT_EQ(local.second, 7);
        EXPECT_EQ(local.millisecond, 500);
        EXPECT_EQ(local.microsecond, 250);
        EXPECT_EQ(local.dayOfWeek, systemTimeOf(c.local).wDayOfWeek);
        EXPECT_EQ(local.appliedDeltaMicros, 0);
        EXPECT_EQ(local.zoneDeltaMicros, 0);
    }

    // To UTC with the active zone's rules.
    DateTimeInfo local = recordOf({2021, 7, 1, 8, 0});
    // Like the fraction in the other direction, it must survive the conversion. The record's
    // weekday is still 0, so the 4 (Thursday) checked below has to be computed.
    local.millisecond = 999;
    DateTimeInfo utc = manager->convertLocalToUTC(local);
    EXPECT_EQ(utc.hour, 12);
    EXPECT_EQ(utc.millisecond, 999);
    EXPECT_EQ(utc.dayOfWeek, 4);
}

// Unlike the microsecond conversions, which then apply the zone's rules themselves, the record
// conversions hand back their input. Noon stays 12 instead of becoming 14 or 10.
TEST(CTimeManagerZoneRecordTest, WithoutTheSystemConversionsRecordsComeBackUnchanged) {
    TestTimeZone zone(kivo::test::centralEurope());
    P<CTimeManager> manager = make<CTimeManager>(TestTimeZone::functions(false));
    DateTimeInfo record = recordOf({2021, 7, 1, 12, 0});
    // 1 July 2021 was a Thursday, so a 6 that survives shows that the record was not even
    // normalised.
    record.dayOfWeek = 6;
    record.microsecond = 3;
    for (const DateTimeInfo& converted : {manager->convertUTCToLocal(record), manager->convertLocalToUTC(record)}) {
        EXPECT_EQ(converted.hour, 12);
        EXPECT_EQ(converted.dayOfWeek, 6);
        EXPECT_EQ(converted.microsecond, 3);
    }
}
