#include "kivo/CGlobalAllocationTrackerListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

using kivo::make;
using kivo::P;

namespace {

std::vector<std::string> g_calls;

void __stdcall recordAllocation(int32_t bytes, uint32_t userValue) {
    g_calls.push_back("alloc " + std::to_string(bytes) + " " + std::to_string(userValue));
}

void __stdcall recordRelease(int32_t bytes, uint32_t userValue) {
    g_calls.push_back("release " + std::to_string(bytes) + " " + std::to_string(userValue));
}

std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};

// Stays inside long enough for another thread to arrive if nothing holds it back.
void __stdcall busyCallback(int32_t, uint32_t) {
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
    const std::vector<std::string> expected = {"alloc 40000 3405705229", "release 40000 3405705229",
                                               "alloc -3 3405705229"};
    EXPECT_EQ(expected, g_calls);
}

TEST(CGlobalAllocationTrackerListenerTest, CallbacksNeverRunAtTheSameTime) {
    g_inside = 0;
    g_overlaps = 0;
    P<CGlobalAllocationTrackerListener> listener =
        make<CGlobalAllocationTrackerListener>(busyCallback, busyCallback, 0);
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
