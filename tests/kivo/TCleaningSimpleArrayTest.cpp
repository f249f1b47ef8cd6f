/*
 * Checks that an array of counted references lets go of an object as soon as its element is
 * removed, and not only when the slot is reused. storeOf builds an array that holds the sole
 * references, so an object's death shows up in the log at the moment the array drops it, while
 * names shows what is still counted. Each test declares its log before the store, because the
 * objects write into it as they die and it has to outlive them.
 */
#include "kivo/TCleaningSimpleArray.h"

#include "kivo/CountedTestObject.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

using Store = TCleaningSimpleArray<P<CCountedObject>>;

// An array holding the only references to objects named by the letters.
P<Store> storeOf(const std::string& letters, DestructionLog* log) {
    P<Store> store = Store::create();
    for (char letter : letters)
        store->add(counted(std::string(1, letter), log));
    return store;
}

std::string names(const Store& store) {
    std::string text;
    for (int32_t i = 0; i < store.getCount(); ++i)
        text += (i ? "," : "") + nameOf(store[i].get());
    return text;
}

} // namespace

TEST(TCleaningSimpleArrayTest, RemovingTheLastElementReleasesItAtOnce) {
    DestructionLog log;
    P<Store> store = storeOf("AB", &log);
    P<CCountedObject> b = (*store)[1];
    EXPECT_TRUE(store->removeElement(b));
    // The local reference kept B alive through the removal. B dies here only if the array left no
    // copy in the vacated slot.
    b = nullptr;
    EXPECT_EQ("B", join(log));
    EXPECT_EQ("A", names(*store));
}

TEST(TCleaningSimpleArrayTest, RemovingAnAbsentElementAnswersFalseAndChangesNothing) {
    DestructionLog log;
    P<Store> store = storeOf("AB", &log);
    P<CCountedObject> other = counted("X");
    EXPECT_FALSE(store->removeElement(other));
    EXPECT_EQ("A,B", names(*store));
    EXPECT_TRUE(log.empty());
}

TEST(TCleaningSimpleArrayTest, RemoveAtKeepsTheOrderAndLeavesNoCopyBehind) {
    DestructionLog log;
    P<Store> store = storeOf("ABC", &log);
    store->removeAt(0);
    EXPECT_EQ("B,C", names(*store));
    EXPECT_EQ("A", join(log));
    EXPECT_EQ(nullptr, (*store)[2].get());
}

TEST(TCleaningSimpleArrayTest, SetCountDownReleasesTheDroppedElementsAndUpAddsNulls) {
    DestructionLog log;
    P<Store> store = storeOf("ABC", &log);
    store->setCount(1);
    EXPECT_EQ("B,C", join(log));
    store->setCount(3);
    EXPECT_EQ("A,null,null", names(*store));
}

TEST(TCleaningSimpleArrayTest, SetCountBeyondTheCapacityGrowsByAtLeastOneStep) {
    P<Store> store = Store::create();
    store->setCount(3);
    EXPECT_EQ(10, store->getCapacity());
    // One step would give 10 + 10 = 20 slots, which is less than 25, so the capacity becomes
    // exactly the need.
    store->setCount(25);
    EXPECT_EQ(25, store->getCapacity());
}

TEST(TCleaningSimpleArrayTest, ClearReleasesEveryElementAndKeepsTheCapacity) {
    DestructionLog log;
    P<Store> store = storeOf("AB", &log);
    store->clear();
    EXPECT_EQ(0, store->getCount());
    EXPECT_EQ(10, store->getCapacity());
    EXPECT_EQ("A,B", join(log));
}

TEST(TCleaningSimpleArrayTest, ReleaseTailClearsStaleSlotsUpToTheCapacityOnly) {
    DestructionLog log;
    P<Store> store = storeOf("AB", &log);
    // The plain move leaves a copy of B beyond the count.
    store->moveElement(0, 1);
    // The slots held B, A, B after the move. This removal leaves A in slot 0 and the stale B in
    // slot 2, so nothing has died yet.
    store->removeAt(0);
    EXPECT_TRUE(log.empty());
    store->releaseTail(100);
    EXPECT_EQ("B", join(log));
    EXPECT_EQ("A", names(*store));
}

TEST(TCleaningSimpleArrayTest, DestructionReleasesEveryElement) {
    DestructionLog log;
    // The returned reference is a temporary, so the array dies at the end of this statement.
    storeOf("ABC", &log);
    EXPECT_EQ(3u, log.size());
}
