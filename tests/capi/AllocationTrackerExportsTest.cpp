/*
 * Checks that KIVO_AllocationTracker_Init returns 1 when callbacks are installed, replaced or
 * removed, both in sequence and from several threads at once.
 */
#include "capi/HostTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kivo::test;

namespace {

void KIVO_CALL ignore(int, unsigned int) {}

} // namespace

// Nothing in the library notifies yet without images; what the host sees is
// the result and the last error of each kind of call.
TEST(AllocationTrackerExports, InstallingReplacingAndRemovingCallbacksSucceed) {
    struct Case {
        KIVO_ALLOCATION_CALLBACK allocation;
        KIVO_ALLOCATION_CALLBACK release;
    };
    // Order matters: each row replaces the one before, covering an identical pair, half-empty
    // pairs, removal and installing again.
    const Case cases[] = {
        {ignore, ignore}, {ignore, ignore}, {nullptr, ignore}, {ignore, nullptr}, {nullptr, nullptr}, {ignore, ignore},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(1, KIVO_AllocationTracker_Init(c.allocation, c.release, 0xFFFFFFFFu));
        EXPECT_TRUE(hasNoLastError());
    }
    // Installing has to work again after the global cleanup.
    KIVO_CleanupGlobalInstances();
    EXPECT_EQ(1, KIVO_AllocationTracker_Init(ignore, ignore, 1));
    EXPECT_EQ(1, KIVO_AllocationTracker_Init(nullptr, nullptr, 0));
}

TEST(AllocationTrackerExports, InstallsFromManyThreadsAtOnceAllSucceed) {
    const int threads = 8;
    const int rounds = 2000;
    std::atomic<int> failures(0);
    std::vector<std::thread> installers;
    for (int t = 0; t < threads; ++t) {
        installers.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                // Neighbouring threads differ in parity, so in the same round one installs while
                // the next removes.
                KIVO_ALLOCATION_CALLBACK callback = (round + t) % 2 == 0 ? ignore : nullptr;
                if (KIVO_AllocationTracker_Init(callback, callback, t) != 1 || !hasNoLastError())
                    ++failures;
            }
        });
    }
    for (std::thread& installer : installers)
        installer.join();
    EXPECT_EQ(0, failures.load());
    // Removes whatever callback the last thread left, so that none stays installed for later
    // tests.
    EXPECT_EQ(1, KIVO_AllocationTracker_Init(nullptr, nullptr, 0));
}
