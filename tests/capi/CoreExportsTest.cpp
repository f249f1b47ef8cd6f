#include "capi/HostTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kivo::test;

TEST(CoreExports, CleanupTwiceInARowIsHarmless) {
    KIVO_CleanupGlobalInstances();
    KIVO_CleanupGlobalInstances();
}

TEST(CoreExports, ReleasingAndFreeingNullAreHarmless) {
    KIVO_IBase_Release(nullptr);
    KIVO_freeWideString(nullptr);
    EXPECT_TRUE(hasNoLastError());
}

TEST(CoreExports, TextOfANullHandleIsNull) {
    EXPECT_EQ(KIVO_getString(nullptr), nullptr);
}

TEST(CoreExports, ThreadThatNeverCalledAGuardedExportHasNoLastError) {
    bool none = false;
    std::thread fresh([&] { none = hasNoLastError(); });
    fresh.join();
    EXPECT_TRUE(none);
}

TEST(CoreExports, NullHandlesFailWithoutALastError) {
    EXPECT_EQ(KIVO_ImageObject_IsValid(nullptr), 0);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(KIVO_EnumHasMore(nullptr), 0);
    EXPECT_TRUE(hasNoLastError());
}

TEST(CoreExports, GuardedCallsFromSixteenThreadsLeaveNoLastErrorAnywhere) {
    const int threads = 16;
    std::atomic<int> wrong(0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                if (KIVO_ImageObject_IsValid(nullptr) != 0 || KIVO_EnumHasMore(nullptr) != 0)
                    ++wrong;
                if (!hasNoLastError())
                    ++wrong;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(hasNoLastError());
}

TEST(CoreExports, CleanupLeavesTheLastErrorStoreWorking) {
    EXPECT_EQ(KIVO_ImageObject_IsValid(nullptr), 0);
    KIVO_CleanupGlobalInstances();
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(KIVO_EnumHasMore(nullptr), 0);
    EXPECT_TRUE(hasNoLastError());
}
