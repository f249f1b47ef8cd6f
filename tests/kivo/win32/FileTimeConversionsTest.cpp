/*
 * Checks the conversions between FILETIME, SYSTEMTIME and signed counts of microseconds or
 * milliseconds from 1900-01-01, by tables of exact pairs. A FILETIME counts ticks of 100
 * nanoseconds from 1601, so ten make a microsecond and 10000 a millisecond. The two helpers split
 * and join its 32-bit halves, which lets the tables be written as plain tick counts.
 */
#include "kivo/win32/FileTimeConversions.h"

#include "kivo/win32/SystemTimeOf.h"

#include <gtest/gtest.h>

using namespace kivo::win32;
using kivo::test::systemTime;

namespace {

// 1900-01-01 00:00 UTC as a FILETIME, written out here so that the first test can hold the
// header's constant against it.
const int64_t kEpoch = 94354848000000000LL;
// 1970-01-01 00:00 UTC as a FILETIME.
const int64_t kUnixEpoch = 116444736000000000LL;

FILETIME fileTime(int64_t ticks) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return time;
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
int64_t ticksOf(const FILETIME& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}


} // namespace

TEST(FileTimeConversionsTest, EpochConstantsDescribeTheSameSpan) {
    EXPECT_EQ(kEpoch, kEpoch1900FileTime);
    EXPECT_EQ(kEpoch1900FileTime, kEpoch1900Micros * 10);
    // 109207 whole days from 1601 to 1900.
    EXPECT_EQ(109207LL * 86400 * 10000000, kEpoch1900FileTime);
}

TEST(FileTimeConversionsTest, FileTimeToMicrosTruncatesTowardZeroAroundThe1900Epoch) {
    struct Case {
        int64_t ticks;
        int64_t micros;
    };
    // The rows below the epoch tell truncation from rounding down: 9 ticks before it give 0, not
    // -1, and 19 ticks before it give -1, not -2.
    const Case cases[] = {
        {kEpoch, 0},
        {kEpoch + 10, 1},
        {kEpoch - 10, -1},
        {kEpoch + 9, 0},
        {kEpoch - 9, 0},
        {kEpoch + 19, 1},
        {kEpoch - 19, -1},
        {kUnixEpoch, 2208988800000000LL},
        {0, -kEpoch1900Micros},
    };
    for (const Case& c : cases) {
        FILETIME time = fileTime(c.ticks);
        EXPECT_EQ(c.micros, fileTimeToMicros(&time)) << c.ticks;
    }
}

TEST(FileTimeConversionsTest, FileTimeToMillisTruncatesTowardZero) {
    struct Case {
        int64_t ticks;
        int64_t millis;
    };
    const Case cases[] = {
        {kEpoch, 0},
        {kEpoch + 9999, 0},
        {kEpoch + 10000, 1},
        {kEpoch - 9999, 0},
        {kEpoch - 10000, -1},
        {kUnixEpoch, 2208988800000LL},
    };
    for (const Case& c : cases) {
        FILETIME time = fileTime(c.ticks);
        EXPECT_EQ(c.millis, fileTimeToMillis(&time)) << c.ticks;
    }
}

TEST(FileTimeConversionsTest, MicrosToFileTimeInvertsFileTimeToMicros) {
    struct Case {
        int64_t micros;
        int64_t ticks;
    };
    // Whole microseconds are multiples of ten ticks, so the way back loses nothing.
    const Case cases[] = {
        {0, kEpoch},
        {2208988800000000LL, kUnixEpoch},
        {1, kEpoch + 10},
        {-1, kEpoch - 10},
        {-kEpoch1900Micros, 0},
        // Past the low word: the high word carries.
        {0x123456789LL, kEpoch + 0x123456789LL * 10},
    };
    for (const Case& c : cases) {
        FILETIME time = {};
        microsToFileTime(c.micros, &time);
        EXPECT_EQ(c.ticks, ticksOf(time)) << c.micros;
        EXPECT_EQ(c.micros, fileTimeToMicros(&time)) << c.micros;
    }
}

TEST(FileTimeConversionsTest, SystemTimeToMicrosCountsFrom1900) {
    struct Case {
        SYSTEMTIME time;
        int64_t micros;
    };
    // The third row is one day and 1.5 seconds: 86401.5 s, or 86401500000 microseconds.
    const Case cases[] = {
        {systemTime(1900, 1, 1), 0},
        {systemTime(1970, 1, 1), 2208988800000000LL},
        {systemTime(1900, 1, 2, 0, 0, 1, 500), 86401500000LL},
        {systemTime(1899, 12, 31, 23, 59, 59), -1000000LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.micros, systemTimeToMicros(&c.time)) << c.time.wYear;
}

TEST(FileTimeConversionsTest, SystemTimeThatCannotBeConvertedGivesTheEpoch) {
    // The 0 returned here equals the result for a real 1900-01-01, so a caller cannot tell the two
    // apart.
    SYSTEMTIME month13 = systemTime(2000, 13, 1);
    EXPECT_EQ(0, systemTimeToMicros(&month13));
}
