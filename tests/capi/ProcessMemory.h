// The host test program's own memory, as a host measures a leak.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstddef>
#include <functional>
#include <string>

namespace kivo {
namespace test {

// The process's private bytes (its commit charge); 0 when unknown. Windows
// reports the same count as PrivateUsage, which Wine leaves at 0.
inline size_t privateBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.PagefileUsage;
}

// Runs round 1,000 times, so that what the first rounds set up for good
// exists, then 100,000 times, and expects the private bytes to grow by no
// more than two megabytes meanwhile. Both counts become test properties.
inline void expectPrivateBytesFlatOverHundredThousandRounds(const std::function<void()>& round) {
    for (int i = 0; i < 1000; ++i)
        round();
    const size_t before = privateBytes();
    ASSERT_NE(0u, before);
    for (int i = 0; i < 100000; ++i)
        round();
    const size_t after = privateBytes();
    ::testing::Test::RecordProperty("privateBytesBefore", std::to_string(before));
    ::testing::Test::RecordProperty("privateBytesAfter", std::to_string(after));
    EXPECT_LE(after, before + 2 * 1024 * 1024) << "before " << before << ", after " << after;
}

} // namespace test
} // namespace kivo
