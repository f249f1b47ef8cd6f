/*
 * Builds one object from three distinct times, a negative one and two too large for 32 bits among
 * them, and checks each getter.
 */
#include "kivo/CFileTimes.h"

#include "kivo/P.h"

#include <gtest/gtest.h>

using kivo::CFileTimes;
using kivo::IFileTimes;
using kivo::make;
using kivo::P;

TEST(CFileTimesTest, ReturnsEachTimeAsGiven) {
    P<IFileTimes> times = make<CFileTimes>(-5, 2208988800000LL, 0x7FFFFFFFFFFFLL);
    EXPECT_EQ(-5, times->getCreationTime());
    EXPECT_EQ(2208988800000LL, times->getLastAccessTime());
    EXPECT_EQ(0x7FFFFFFFFFFFLL, times->getModifiedTime());
}
