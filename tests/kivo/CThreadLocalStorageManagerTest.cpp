/*
 * Checks per-thread slot storage through its public calls: how slot numbers are handed out and
 * given back, and when stored values are released. Slot bookkeeping is judged only by the number
 * the next allocateSlot returns, so the order of calls within a test matters. Ownership is judged
 * by getReferenceCount, where the test's own handle accounts for one and each thread's stored
 * value adds one.
 */
#include "kivo/CThreadLocalStorageManager.h"

#include "kivo/CObject.h"
#include "kivo/ISignalFactory.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kivo;

namespace {

// A manager of the test's own, so slot numbers start at 0.
class CThreadLocalStorageManagerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no slot or stored value carries
    // over between tests.
    P<CThreadLocalStorageManager> manager = make<CThreadLocalStorageManager>();
};

} // namespace

TEST_F(CThreadLocalStorageManagerTest, FreeingAMiddleSlotKeepsTheCount) {
    EXPECT_EQ(manager->allocateSlot(), 0);
    EXPECT_EQ(manager->allocateSlot(), 1);
    EXPECT_EQ(manager->allocateSlot(), 2);
    // Slot 2 above it is still in use, so the count stays at 3 and the next number is 3, not the
    // freed 1.
    manager->freeSlot(1);
    EXPECT_EQ(manager->allocateSlot(), 3);
}

TEST_F(CThreadLocalStorageManagerTest, FreeingTheHighestSlotAlsoGivesBackFreedSlotsBelowIt) {
    for (int32_t expected = 0; expected < 3; ++expected)
        EXPECT_EQ(manager->allocateSlot(), expected);
    manager->freeSlot(1);
    // Freeing 2 takes the count from 3 down past 2 and the already freed 1, stopping above slot 0,
    // which is still in use.
    manager->freeSlot(2);
    // Count dropped to 1: slots 1 and 2 are handed out again.
    EXPECT_EQ(manager->allocateSlot(), 1);
    EXPECT_EQ(manager->allocateSlot(), 2);
    // Slot 1 is in use again, so freeing 2 lowers the count to 2 only.
    manager->freeSlot(2);
    EXPECT_EQ(manager->allocateSlot(), 2);
}

TEST_F(CThreadLocalStorageManagerTest, FreeingTheOnlySlotResetsTheCount) {
    EXPECT_EQ(manager->allocateSlot(), 0);
    // The count falls from 1 to 0, with no lower slot left to look at.
    manager->freeSlot(0);
    EXPECT_EQ(manager->allocateSlot(), 0);
}

TEST_F(CThreadLocalStorageManagerTest, FreeingASlotThatWasNeverHandedOutChangesNothing) {
    EXPECT_EQ(manager->allocateSlot(), 0);
    EXPECT_EQ(manager->allocateSlot(), 1);
    // A stale free mark at 5 would later make the count skip over slot 5 in use.
    manager->freeSlot(5);
    manager->freeSlot(-1);
    for (int32_t expected = 2; expected < 7; ++expected)
        EXPECT_EQ(manager->allocateSlot(), expected);
    // Slots 0 to 6 are in use, so the count goes from 7 to 6 and stops at slot 5. A mark left by
    // the earlier freeSlot(5) would take it to 5, and the next allocation would return a slot
    // still in use.
    manager->freeSlot(6);
    EXPECT_EQ(manager->allocateSlot(), 6);
}

TEST_F(CThreadLocalStorageManagerTest, ReadingWithoutAStoreGivesNull) {
    int32_t slot = manager->allocateSlot();
    EXPECT_EQ(manager->get(slot), nullptr);
    EXPECT_EQ(manager->getPointer(slot), nullptr);
    int32_t later = manager->allocateSlot();
    manager->setPointer(slot, this);
    // A slot beyond the thread's entries reads as empty.
    EXPECT_EQ(manager->get(later + 1), nullptr);
    EXPECT_EQ(manager->getPointer(later), nullptr);
    EXPECT_EQ(manager->getPointer(slot), this);
}

TEST_F(CThreadLocalStorageManagerTest, StoringTakesAReferenceAndReplacingReleasesIt) {
    int32_t slot = manager->allocateSlot();
    P<CObject> first = make<CObject>();
    P<CObject> second = make<CObject>();
    manager->set(slot, first);
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(manager->get(slot), static_cast<IBase*>(first.get()));
    // Storing the same object again must balance out: one reference gained, one released, still 2.
    manager->set(slot, first);
    EXPECT_EQ(first->getReferenceCount(), 2);
    manager->set(slot, second);
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(second->getReferenceCount(), 2);
    manager->set(slot, nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1);
    EXPECT_EQ(manager->get(slot), nullptr);
}

TEST_F(CThreadLocalStorageManagerTest, FreeingASlotReleasesItsValueOnEveryThread) {
    int32_t slot = manager->allocateSlot();
    int32_t other = manager->allocateSlot();
    P<CObject> value = make<CObject>();
    P<CObject> kept = make<CObject>();
    // Host threads keep their records after they end. Both live at once, so
    // the second cannot reuse the first one's id and drop its record.
    P<ISignal> stored[2] = {createSignal(), createSignal()};
    P<ISignal> finish = createSignal();
    std::thread hosts[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it while the thread runs. The
        // other locals are captured by reference, which holds because both threads are joined
        // before the test ends.
        hosts[i] = std::thread([&, i] {
            manager->set(slot, value);
            manager->set(other, kept);
            stored[i]->set();
            finish->wait(-1);
        });
    }
    stored[0]->wait(-1);
    stored[1]->wait(-1);
    finish->set();
    for (std::thread& host : hosts)
        host.join();
    manager->set(slot, value);
    // One reference from the local handle, two from the ended host threads and one from this
    // thread.
    EXPECT_EQ(value->getReferenceCount(), 4);
    manager->freeSlot(slot);
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(manager->get(slot), nullptr);
    // This thread never stored kept, so its count is the handle plus two hosts, untouched by
    // freeing the neighbouring slot.
    EXPECT_EQ(kept->getReferenceCount(), 3);
}

TEST_F(CThreadLocalStorageManagerTest, ReleasingTheCallingThreadDropsItsValuesAndLetsItStoreAgain) {
    int32_t slot = manager->allocateSlot();
    P<CObject> value = make<CObject>();
    manager->set(slot, value);
    manager->setPointer(slot, this);
    manager->releaseThread(CThreadLocalStorageManager::kCallingThread);
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(manager->get(slot), nullptr);
    EXPECT_EQ(manager->getPointer(slot), nullptr);
    manager->set(slot, value);
    EXPECT_EQ(manager->get(slot), static_cast<IBase*>(value.get()));
}

TEST_F(CThreadLocalStorageManagerTest, DestroyingTheManagerReleasesEveryValue) {
    int32_t slot = manager->allocateSlot();
    P<CObject> value = make<CObject>();
    std::thread host([&] { manager->set(slot, value); });
    host.join();
    manager->set(slot, value);
    // Drops the fixture's handle and so destroys the manager. The count must go from 3 to 1,
    // including the reference stored by the host thread that has already ended.
    manager = nullptr;
    EXPECT_EQ(value->getReferenceCount(), 1);
}
