#include "kivo/win32/TimeZoneFunctions.h"

#include "kivo/win32/OsUtilities.h"

#include <gtest/gtest.h>

using namespace kivo::win32;

// A misspelt name would leave an entry point null and the time manager on
// its fallbacks without a word.
TEST(TimeZoneFunctionsTest, SystemFromVistaOnHasEveryEntryPointBound) {
    if (!isWindowsVersionAtLeast(6, 0, uint32_t(-1), uint32_t(-1)))
        GTEST_SKIP() << "older than Windows Vista";
    TimeZoneFunctions functions = bindSystemTimeZoneFunctions();
    EXPECT_NE(functions.getSystemTime, nullptr);
    EXPECT_NE(functions.getLocalTime, nullptr);
    EXPECT_NE(functions.getTimeZoneInformation, nullptr);
    EXPECT_NE(functions.tzSpecificLocalTimeToSystemTime, nullptr);
    EXPECT_NE(functions.systemTimeToTzSpecificLocalTime, nullptr);
    EXPECT_NE(functions.getTimeZoneInformationForYear, nullptr);

    // They are the system's own: the active zone's offset comes back.
    TIME_ZONE_INFORMATION zone;
    ASSERT_NE(functions.getTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
    SYSTEMTIME utc = {2021, 1, 0, 15, 12, 0, 0, 0};
    SYSTEMTIME local;
    ASSERT_TRUE(functions.systemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    SYSTEMTIME back;
    ASSERT_TRUE(functions.tzSpecificLocalTimeToSystemTime(nullptr, &local, &back));
    EXPECT_EQ(back.wHour, utc.wHour);
    EXPECT_EQ(back.wDay, utc.wDay);
}
