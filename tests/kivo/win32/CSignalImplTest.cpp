/*
 * Checks that the signal made by createSignal behaves like a manual-reset event: once set, it
 * answers every poll and wait with true until reset is called. Single-threaded tests cover the
 * state itself, and threaded ones cover waking one waiter or several. A wait takes milliseconds,
 * with 0 for a mere look and -1 for no limit.
 */
#include "kivo/win32/CSignalImpl.h"

#include "kivo/Cast.h"
#include "kivo/ISignalFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace kivo;

TEST(CSignalImplTest, CreateSignalMakesAnEventSignal) {
    P<ISignal> signal = createSignal();
    EXPECT_NE(cast<win32::CSignalImpl>(signal.get()), nullptr);
}

TEST(CSignalImplTest, NewSignalIsNotSet) {
    P<ISignal> signal = createSignal();
    EXPECT_FALSE(signal->poll());
    EXPECT_FALSE(signal->wait(0));
}

TEST(CSignalImplTest, SetSignalAnswersTrueAtOnceUntilReset) {
    P<ISignal> signal = createSignal();
    signal->set();
    // The second round would fail if a successful poll or wait used up the set state.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(signal->poll());
        EXPECT_TRUE(signal->wait(0));
        EXPECT_TRUE(signal->wait(-1));
        EXPECT_TRUE(signal->wait(100));
    }
    signal->reset();
    EXPECT_FALSE(signal->poll());
    EXPECT_FALSE(signal->wait(0));
}

TEST(CSignalImplTest, WaitWithoutLimitReturnsWhenAnotherThreadSets) {
    P<ISignal> signal = createSignal();
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        signal->set();
    });
    EXPECT_TRUE(signal->wait(-1));
    setter.join();
}

TEST(CSignalImplTest, SetReleasesEveryWaiter) {
    P<ISignal> signal = createSignal();
    const int waiters = 4;
    // Each thread writes its own int without a lock. The packed elements of vector<bool> would
    // share memory and race.
    std::vector<int> released(waiters, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < waiters; ++i)
        threads.emplace_back([&, i] { released[i] = signal->wait(-1) ? 1 : 0; });
    // Some threads may not be waiting yet; the state stays set, so late ones pass too.
    signal->set();
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(released, std::vector<int>(waiters, 1));
}

TEST(CSignalImplTest, ElapsedTimeOutAnswersFalseAfterWaiting) {
    P<ISignal> signal = createSignal();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(signal->wait(100));
    // Loose: only that it waited rather than polled.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}
