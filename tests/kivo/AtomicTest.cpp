/*
 * Checks both what the atomic counter helpers store and what they return, as the return values
 * differ: atomicAdd gives the old value, atomicDecrement whether the new one is non-zero.
 */
#include "kivo/Atomic.h"

#include <gtest/gtest.h>

using namespace kivo;

TEST(AtomicTest, DecrementTellsWhetherTheNewValueIsNonZero) {
    volatile int32_t counter = 1;
    EXPECT_FALSE(atomicDecrement(&counter));
    EXPECT_EQ(counter, 0);
    counter = 2;
    EXPECT_TRUE(atomicDecrement(&counter));
    EXPECT_EQ(counter, 1);
}

TEST(AtomicTest, AddReturnsTheValueBeforeTheAddition) {
    volatile int32_t counter = 3;
    EXPECT_EQ(atomicAdd(&counter, 5), 3);
    EXPECT_EQ(counter, 8);
}

TEST(AtomicTest, IncrementAndSubtractChangeTheCounter) {
    volatile int32_t counter = 10;
    atomicIncrement(&counter);
    EXPECT_EQ(counter, 11);
    atomicSubtract(&counter, 4);
    EXPECT_EQ(counter, 7);
}

TEST(AtomicTest, IncrementIfPositiveLeavesACounterAtZeroOrBelowAlone) {
    struct Case {
        int32_t before;
        bool incremented;
        int32_t after;
    } cases[] = {{1, true, 2}, {41, true, 42}, {0, false, 0}, {-1, false, -1}, {-1000000, false, -1000000}};
    // Only counters from 1 up change: 1 becomes 2, while 0 and -1 stay and answer false. A count
    // that has reached zero can't be revived this way.
    for (const Case& c : cases) {
        volatile int32_t counter = c.before;
        EXPECT_EQ(atomicIncrementIfPositive(&counter), c.incremented) << c.before;
        EXPECT_EQ(counter, c.after) << c.before;
    }
}
