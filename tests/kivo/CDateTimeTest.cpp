/*
 * Checks CDateTime's conversions between microsecond counts and calendar fields, in both
 * directions. Counts go in through fromMicros and fromMillis and are read back as fields and
 * counts; fields go in through the constructor, where the expected count comes from ITimeManager.
 */
#include "kivo/CDateTime.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/ITimeManager.h"

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Distance in microseconds from CDateTime's zero point to the start of 1970: 25567 days of 86400
// seconds. Adding it turns Unix time into a CDateTime count.
constexpr int64_t k1970 = 2208988800000000LL;

DateTimeInfo recordOf(const CDateTime& dateTime) {
    DateTimeInfo record = {};
    record.year = dateTime.getYear();
    record.month = dateTime.getMonth();
    record.day = dateTime.getDay();
    record.hour = dateTime.getHour();
    record.minute = dateTime.getMinute();
    record.second = dateTime.getSecond();
    return record;
}

} // namespace

TEST(CDateTimeTest, FromMicrosGivesTheUTCFieldsAndComesBackTruncatedToWholeSeconds) {
    const int64_t values[] = {0, 1500, 999999, k1970, k1970 + 1709210096789012LL};
    for (int64_t value : values) {
        SCOPED_TRACE(value);
        CDateTime dateTime = CDateTime::fromMicros(value);
        // The fraction of a second is dropped, not rounded: 999999 comes back as 0.
        EXPECT_EQ(dateTime.toMicros(), value - value % 1000000);
        EXPECT_EQ(dateTime.toMillis(), (value - value % 1000000) / 1000);
        EXPECT_EQ(CDateTime::fromMillis(value / 1000).toMicros(), dateTime.toMicros());
    }
    CDateTime leapDay = CDateTime::fromMicros(k1970 + 1709210096789012LL);
    EXPECT_EQ(leapDay.getYear(), 2024);
    EXPECT_EQ(leapDay.getMonth(), 2);
    EXPECT_EQ(leapDay.getDay(), 29);
    EXPECT_EQ(leapDay.getHour(), 12);
    EXPECT_EQ(leapDay.getMinute(), 34);
    EXPECT_EQ(leapDay.getSecond(), 56);
}

TEST(CDateTimeTest, OnlyTheUTCMarkerComposesAsUTCEveryOtherOffsetAsLocalTime) {
    P<ITimeManager> time = getGlobalInstance<ITimeManager>();
    // An offset of 0 is not the UTC marker, so it composes as local time just as 60 does.
    for (int32_t offset : {CDateTime::kUTC, CDateTime::kUnknownOffset, 60, 0}) {
        SCOPED_TRACE(offset);
        CDateTime dateTime(2021, 7, 1, 12, 30, 15, offset);
        int64_t expected = offset == CDateTime::kUTC ? time->getMicrosFromUTCDateTime(recordOf(dateTime))
                                                     : time->getMicrosFromLocalDateTime(recordOf(dateTime));
        EXPECT_EQ(dateTime.toMicros(), expected);
    }
    EXPECT_EQ(CDateTime(2021, 7, 1, 12, 30, 15, CDateTime::kUTC).toMicros(), k1970 + 1625142615000000LL);
}
