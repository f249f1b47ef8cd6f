/*
 * Pins down how the plain array grows, shifts its elements and holds references. Most tests fill
 * an array, apply one operation and compare the counted elements; the parameterised suites run one
 * body over a table of cases. Tests with counted objects use the destruction log to show when a
 * reference goes. Slots between the count and the capacity may hold leftovers, which contents and
 * names do not show and which some tests therefore read by index.
 */
#include "kivo/TSimpleArray.h"

#include "kivo/CountedTestObject.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

// Copies only the elements below the count. For an array without slots both pointers are null,
// which gives an empty vector.
std::vector<int> contents(const TSimpleArray<int>& array) {
    return std::vector<int>(array.getData(), array.getData() + array.getCount());
}

void fill(TSimpleArray<int>& array, std::initializer_list<int> values) {
    for (int value : values)
        array.add(value);
}

std::string names(const TSimpleArray<P<CCountedObject>>& array) {
    std::string text;
    for (int32_t i = 0; i < array.getCount(); ++i)
        text += (i ? "," : "") + nameOf(array[i].get());
    return text;
}

} // namespace

TEST(TSimpleArrayTest, StartsWithoutSlotsAndGrowsToTwentyOnTheEleventhAdd) {
    TSimpleArray<int> array;
    EXPECT_EQ(0, array.getCapacity());
    EXPECT_EQ(nullptr, array.getData());
    for (int i = 0; i < 10; ++i)
        array.add(i);
    EXPECT_EQ(10, array.getCapacity());
    array.add(10);
    EXPECT_EQ(20, array.getCapacity());
    EXPECT_EQ(11, array.getCount());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), contents(array));
}

TEST(TSimpleArrayTest, GrowsToTheNeedWhenItExceedsOneStep) {
    TSimpleArray<int> array;
    fill(array, {1, 2});
    // The need is 2 + 25 = 27 slots, more than one step from 10 to 20, so the capacity goes
    // straight to 27.
    array.insertSpace(1, 25);
    EXPECT_EQ(27, array.getCapacity());
    EXPECT_EQ(27, array.getCount());
}

TEST(TSimpleArrayTest, SetCapacityZeroReleasesEverySlotAndEmptiesTheArray) {
    DestructionLog log;
    TSimpleArray<P<CCountedObject>> array;
    array.add(counted("A", &log));
    array.add(counted("B", &log));
    array.setCapacity(0);
    EXPECT_EQ(0, array.getCount());
    EXPECT_EQ(0, array.getCapacity());
    EXPECT_EQ(nullptr, array.getData());
    // Compared in sorted order, so the order in which the slots are released is left open.
    EXPECT_EQ("A,B", sortedJoin(log));
}

TEST(TSimpleArrayTest, SetCapacityBelowTheCountKeepsTheFirstElements) {
    DestructionLog log;
    TSimpleArray<P<CCountedObject>> array;
    for (const char* name : {"A", "B", "C"})
        array.add(counted(name, &log));
    array.setCapacity(2);
    EXPECT_EQ("A,B", names(array));
    EXPECT_EQ("C", join(log));
}

TEST(TSimpleArrayTest, InsertSpaceShiftsUpAndLeavesTheOpenedSlotsAsTheyWere) {
    TSimpleArray<int> array;
    fill(array, {1, 2, 3});
    // The elements 2 and 3 are copied from slots 1 and 2 to slots 3 and 4. The opened slots still
    // hold their old 2 and 3, so a caller has to write them before relying on them.
    array.insertSpace(1, 2);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 2, 3}), contents(array));
}

namespace {

// The n elements starting at from are copied to the slots starting at to. Source slots outside the
// target keep their values, and the count does not change.
struct MoveCase {
    int32_t to, from, n;
    std::vector<int> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << "move(" << c.to << ", " << c.from << ", " << c.n << ")";
}

class TSimpleArrayMoveTest : public ::testing::TestWithParam<MoveCase> {};

} // namespace

// The copy direction matters when the ranges overlap. For move(1, 0, 3), copying from the front
// would smear the first element into 0, 0, 0, 0, 4, 5; the expected result is 0, 0, 1, 2, 4, 5.
// For move(0, 1, 3) it is copying from the back that would spoil the source.
TEST_P(TSimpleArrayMoveTest, CopiesOverlappingRangesInEitherDirection) {
    const MoveCase& c = GetParam();
    TSimpleArray<int> array;
    fill(array, {0, 1, 2, 3, 4, 5});
    array.move(c.to, c.from, c.n);
    EXPECT_EQ(c.expected, contents(array));
}

INSTANTIATE_TEST_SUITE_P(Ranges, TSimpleArrayMoveTest,
                         ::testing::Values(MoveCase{1, 0, 3, {0, 0, 1, 2, 4, 5}},
                                           MoveCase{0, 1, 3, {1, 2, 3, 3, 4, 5}},
                                           MoveCase{3, 0, 3, {0, 1, 2, 0, 1, 2}},
                                           MoveCase{2, 4, 0, {0, 1, 2, 3, 4, 5}}));

TEST(TSimpleArrayTest, MoveBeyondTheCapacityGrowsButKeepsTheCount) {
    TSimpleArray<int> array;
    fill(array, {7, 8});
    // Slots 12 and 13 need a capacity of at least 14, and one step from 10 gives 20. The two
    // copies lie beyond the count of 2 but can still be read by index.
    array.move(12, 0, 2);
    EXPECT_EQ(2, array.getCount());
    EXPECT_EQ(20, array.getCapacity());
    EXPECT_EQ(7, array[12]);
    EXPECT_EQ(8, array[13]);
}

namespace {

// The target is an index into the array as it was before the move. Moving 0 to 2 in 1, 2, 3 puts
// the 1 before the 3 and gives 2, 1, 3. A target equal to the count moves the element to the end,
// and a target of from or from + 1 changes nothing.
struct MoveElementCase {
    int32_t to, from;
    std::vector<int> expected;
};

void PrintTo(const MoveElementCase& c, std::ostream* os) {
    *os << "moveElement(" << c.to << ", " << c.from << ")";
}

class TSimpleArrayMoveElementTest : public ::testing::TestWithParam<MoveElementCase> {};

} // namespace

TEST_P(TSimpleArrayMoveElementTest, PutsTheElementBeforeTheOneAtTo) {
    const MoveElementCase& c = GetParam();
    TSimpleArray<int> array;
    fill(array, {1, 2, 3});
    array.moveElement(c.to, c.from);
    EXPECT_EQ(c.expected, contents(array));
}

INSTANTIATE_TEST_SUITE_P(Moves, TSimpleArrayMoveElementTest,
                         ::testing::Values(MoveElementCase{2, 0, {2, 1, 3}},
                                           MoveElementCase{3, 0, {2, 3, 1}},
                                           MoveElementCase{0, 2, {3, 1, 2}},
                                           MoveElementCase{2, 1, {1, 2, 3}},
                                           MoveElementCase{1, 1, {1, 2, 3}}));

TEST(TSimpleArrayTest, MoveElementLeavesAStaleReferenceThatDestructionReleases) {
    DestructionLog log;
    {
        TSimpleArray<P<CCountedObject>> array;
        array.add(counted("A", &log));
        array.add(counted("B", &log));
        array.moveElement(0, 1);
        EXPECT_EQ("B,A", names(array));
        // The slot beyond the count still holds B.
        EXPECT_EQ("B", nameOf(array[2].get()));
        EXPECT_TRUE(log.empty());
    }
    // B was held by two slots, one of them beyond the count. Releasing only the counted slots
    // would leak that reference, and the log would then show A alone.
    EXPECT_EQ(2u, log.size());
}

namespace {

// An index of -1 appends, as does an index equal to the count. An empty run leaves the array as it
// is, whatever pointer comes with it.
struct InsertCase {
    int32_t index;
    std::vector<int> entries;
    std::vector<int> expected;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << "insert at " << c.index << " of " << c.entries.size() << " entries";
}

class TSimpleArrayInsertTest : public ::testing::TestWithParam<InsertCase> {};

// A plain value of several fields, as the drawing code keeps its clip rectangles.
struct Box {
    int32_t x, y, width, height;
    bool operator==(const Box& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

} // namespace

TEST_P(TSimpleArrayInsertTest, MovesTheLaterEntriesUpAndCopiesTheRunIn) {
    const InsertCase& c = GetParam();
    TSimpleArray<int> array;
    fill(array, {1, 2, 3});
    array.insert(c.index, c.entries.data(), static_cast<int32_t>(c.entries.size()));
    EXPECT_EQ(c.expected, contents(array));
}

INSTANTIATE_TEST_SUITE_P(Runs, TSimpleArrayInsertTest,
                         ::testing::Values(InsertCase{0, {7, 8}, {7, 8, 1, 2, 3}},
                                           InsertCase{1, {7, 8}, {1, 7, 8, 2, 3}},
                                           InsertCase{3, {7}, {1, 2, 3, 7}},
                                           InsertCase{-1, {7, 8}, {1, 2, 3, 7, 8}},
                                           InsertCase{1, {}, {1, 2, 3}}));

TEST(TSimpleArrayTest, InsertGrowsByAtLeastOneStepAndKeepsEveryField) {
    TSimpleArray<Box> array;
    std::vector<Box> boxes;
    // The four fields of a box all differ, so a copy that lost or swapped one would be noticed.
    for (int32_t i = 0; i < 12; ++i)
        boxes.push_back(Box{i, i + 1, i + 2, i + 3});
    array.insert(-1, boxes.data(), 4);
    EXPECT_EQ(10, array.getCapacity());
    // Now 4 + 8 = 12 entries are needed; the step from 10 to 20 covers them.
    array.insert(-1, boxes.data() + 4, 8);
    EXPECT_EQ(20, array.getCapacity());
    ASSERT_EQ(12, array.getCount());
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_TRUE(array[i] == boxes[static_cast<size_t>(i)]) << "entry " << i;
}

TEST(TSimpleArrayTest, InsertOfItsOwnEntriesSurvivesTheReallocation) {
    TSimpleArray<int> array;
    fill(array, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The array is full at 10 of 10 slots, so two more entries force a new block while the source,
    // the 9 and 10, still points into the old one. The run has to be copied before that block is
    // freed.
    array.insert(0, array.getData() + 8, 2);
    EXPECT_EQ((std::vector<int>{9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), contents(array));
}

TEST(TSimpleArrayTest, RemoveLastDropsTheTopEntryAndStopsAtEmpty) {
    TSimpleArray<int> array;
    fill(array, {1, 2});
    array.removeLast();
    EXPECT_EQ((std::vector<int>{1}), contents(array));
    array.removeLast();
    // Removing from an empty array has no effect. Were the count to drop to -1, the add below
    // would not leave 5 as the single element.
    array.removeLast();
    EXPECT_EQ(0, array.getCount());
    array.add(5);
    EXPECT_EQ((std::vector<int>{5}), contents(array));
}
