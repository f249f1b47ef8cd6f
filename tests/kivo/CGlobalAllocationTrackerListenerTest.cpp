/*
 * Checks how allocation and release notices reach a pair of plain callbacks together with a fixed
 * user value. Two tests call a listener directly; the others install a pair globally and notify
 * through the registry's tracker, then compare what the recording callbacks appended to the shared
 * log. The installed listener and the registry last for the whole process, so those tests use a
 * fixture that resets both before and after each run.
 */
#include "kivo/CGlobalAllocationTrackerListener.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IAllocationTracker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

using kivo::getGlobalInstance;
using kivo::IAllocationTracker;
using kivo::make;
using kivo::P;

namespace {

// No lock guards the log, so the tests that record into it send their notices from one thread.
std::vector<std::string> g_calls;

void __stdcall recordAllocation(int32_t bytes, uint32_t userValue) {
    g_calls.push_back("alloc " + std::to_string(bytes) + " " + std::to_string(userValue));
}

void __stdcall recordRelease(int32_t bytes, uint32_t userValue) {
    g_calls.push_back("release " + std::to_string(bytes) + " " + std::to_string(userValue));
}

void __stdcall otherAllocation(int32_t bytes, uint32_t userValue) {
    g_calls.push_back("other alloc " + std::to_string(bytes) + " " + std::to_string(userValue));
}

void __stdcall otherRelease(int32_t bytes, uint32_t userValue) {
    g_calls.push_back("other release " + std::to_string(bytes) + " " + std::to_string(userValue));
}

// Each test starts and ends with a fresh registry and nothing installed.
class InstalledListenerTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // The log is cleared last so that nothing the first two steps might record carries over into
    // the test.
    static void reset() {
        CGlobalAllocationTrackerListener::install(nullptr, nullptr, 0);
        kivo::CGlobalObjFactory::getFactory().cleanup();
        g_calls.clear();
    }

    // Asks for the tracker on each call, so after a registry cleanup it reaches the newly created
    // one, not one a test still holds.
    static void notifyGlobalTracker(int32_t bytes) {
        P<IAllocationTracker> tracker = getGlobalInstance<IAllocationTracker>();
        tracker->notifyAllocation(bytes);
        tracker->notifyRelease(bytes);
    }

    using Calls = std::vector<std::string>;
};

// Callbacks running now, and below it the entries that found another one still running.
std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};

// Stays inside long enough for another thread to arrive if nothing holds it back.
void __stdcall busyCallback(int32_t, uint32_t) {
    // Increment and result are one atomic step, so of two overlapping callbacks the later one
    // reads 2 and is counted.
    if (++g_inside > 1)
        ++g_overlaps;
    Sleep(1);
    --g_inside;
}

} // namespace

TEST(CGlobalAllocationTrackerListenerTest, PassesTheBytesAndTheUserValueToTheMatchingCallback) {
    g_calls.clear();
    P<CGlobalAllocationTrackerListener> listener =
        make<CGlobalAllocationTrackerListener>(recordAllocation, recordRelease, 0xCAFEF00Du);
    listener->onAllocation(40000);
    listener->onRelease(40000);
    listener->onAllocation(-3);
    // 3405705229 is 0xCAFEF00D in decimal. It exceeds the signed 32-bit range, so a signed
    // conversion on the way would show up as a negative number.
    const std::vector<std::string> expected = {"alloc 40000 3405705229", "release 40000 3405705229",
                                               "alloc -3 3405705229"};
    EXPECT_EQ(expected, g_calls);
}

TEST(CGlobalAllocationTrackerListenerTest, CallbacksNeverRunAtTheSameTime) {
    g_inside = 0;
    g_overlaps = 0;
    P<CGlobalAllocationTrackerListener> listener =
        make<CGlobalAllocationTrackerListener>(busyCallback, busyCallback, 0);
    // Two threads allocate and one releases, so the test also fails if each callback is only kept
    // from overlapping itself.
    auto work = [&](bool allocate) {
        for (int i = 0; i < 20; ++i) {
            if (allocate)
                listener->onAllocation(1);
            else
                listener->onRelease(1);
        }
    };
    std::thread first(work, true);
    std::thread second(work, false);
    std::thread third(work, true);
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(0, g_overlaps.load());
}

TEST_F(InstalledListenerTest, InstalledCallbacksHearTheGlobalTracker) {
    CGlobalAllocationTrackerListener::install(recordAllocation, recordRelease, 7);
    notifyGlobalTracker(40000);
    EXPECT_EQ((Calls{"alloc 40000 7", "release 40000 7"}), g_calls);
}

TEST_F(InstalledListenerTest, SecondInstallReplacesTheFirstCallbacks) {
    CGlobalAllocationTrackerListener::install(recordAllocation, recordRelease, 1);
    CGlobalAllocationTrackerListener::install(otherAllocation, otherRelease, 2);
    notifyGlobalTracker(10);
    EXPECT_EQ((Calls{"other alloc 10 2", "other release 10 2"}), g_calls);
}

TEST_F(InstalledListenerTest, NullCallbackLeavesNoneInstalled) {
    const CGlobalAllocationTrackerListener::Callback pairs[][2] = {
        {nullptr, recordRelease}, {recordAllocation, nullptr}, {nullptr, nullptr}};
    // Each pass installs a working pair first, so an empty log shows that the incomplete pair
    // displaced it.
    for (const auto& pair : pairs) {
        CGlobalAllocationTrackerListener::install(recordAllocation, recordRelease, 1);
        CGlobalAllocationTrackerListener::install(pair[0], pair[1], 2);
        notifyGlobalTracker(10);
        EXPECT_TRUE(g_calls.empty());
    }
}

TEST_F(InstalledListenerTest, TrackerOutlivingACleanupIsLeftBeforeTheListenerGoes) {
    CGlobalAllocationTrackerListener::install(recordAllocation, recordRelease, 1);
    // Held the way an image holds the tracker it notifies.
    P<IAllocationTracker> before = getGlobalInstance<IAllocationTracker>();
    // Cleanup drops the registry's reference, but the tracker lives on through the local one and
    // still notifies the first listener.
    kivo::CGlobalObjFactory::getFactory().cleanup();
    before->notifyAllocation(3);
    EXPECT_EQ((Calls{"alloc 3 1"}), g_calls);

    g_calls.clear();
    CGlobalAllocationTrackerListener::install(otherAllocation, otherRelease, 2);
    // The first listener is destroyed. Listeners built now may take its memory,
    // so an entry left pointing there would be told as if it were one of them.
    std::vector<P<CGlobalAllocationTrackerListener>> impostors;
    for (int i = 0; i < 8; ++i)
        impostors.push_back(make<CGlobalAllocationTrackerListener>(otherAllocation, otherRelease, 99));
    before->notifyRelease(3);
    EXPECT_TRUE(g_calls.empty());
    // The registry now hands out a different tracker, which must hold the second listener alone.
    notifyGlobalTracker(4);
    EXPECT_EQ((Calls{"other alloc 4 2", "other release 4 2"}), g_calls);

    g_calls.clear();
    CGlobalAllocationTrackerListener::install(nullptr, nullptr, 0);
    notifyGlobalTracker(5);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(InstalledListenerTest, ConcurrentInstallsLeaveOnlyTheLastListenerInTheTracker) {
    const int threads = 8;
    const int rounds = 2000;
    std::vector<std::thread> installers;
    for (int t = 0; t < threads; ++t) {
        installers.emplace_back([t] {
            for (int round = 0; round < rounds; ++round) {
                // The last round, 1999, is odd and uninstalls, so the extra install after the loop
                // makes each thread finish by installing a pair.
                if (round % 2 == 0)
                    CGlobalAllocationTrackerListener::install(recordAllocation, recordRelease, t);
                else
                    CGlobalAllocationTrackerListener::install(nullptr, nullptr, 0);
            }
            CGlobalAllocationTrackerListener::install(recordAllocation, recordRelease, t);
        });
    }
    for (std::thread& installer : installers)
        installer.join();
    CGlobalAllocationTrackerListener::install(otherAllocation, otherRelease, 99);
    // A listener left behind by the race would add its own entry, such as "alloc 10 3", to the two
    // expected.
    notifyGlobalTracker(10);
    EXPECT_EQ((Calls{"other alloc 10 99", "other release 10 99"}), g_calls);
}
