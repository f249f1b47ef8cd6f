/*
 * Checks how the allocation tracker keeps listeners and tells them about allocated and released
 * bytes. Recording listeners write their notices and their own destruction into one log owned by
 * the fixture, so a single joined string shows both the order of calls and the moment a listener
 * dies. The tests contrast addListener, which does not keep the listener alive, with
 * addOwnedListener, which does.
 */
#include "kivo/CAllocationTracker.h"

#include "kivo/CountedTestObject.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

// Writes "NAME+BYTES" and "NAME-BYTES" into a shared log; it can remove itself
// from a tracker from its first notice or from its destructor.
class CRecordingListener : public CObject, public virtual IAllocationTrackerListener {
public:
    CRecordingListener(std::string name, DestructionLog* events) : m_name(std::move(name)), m_events(events) {}
    ~CRecordingListener() override {
        // A listener added with addListener has to leave the tracker before its memory goes, or
        // the next notice would reach a dead object.
        if (m_removeOnDestruction)
            m_removeOnDestruction->removeListener(this);
        m_events->push_back("~" + m_name);
    }

    void onAllocation(int32_t bytes) override { record("+", bytes); }
    void onRelease(int32_t bytes) override { record("-", bytes); }

    void removeOnFirstNotice(IAllocationTracker* tracker) { m_removeOnNotice = tracker; }
    void removeOnDestruction(IAllocationTracker* tracker) { m_removeOnDestruction = tracker; }

private:
    void record(const char* sign, int32_t bytes) {
        m_events->push_back(m_name + sign + std::to_string(bytes));
        if (IAllocationTracker* tracker = m_removeOnNotice) {
            // Cleared before the removal, so that a later notice does not try to remove the
            // listener a second time.
            m_removeOnNotice = nullptr;
            tracker->removeListener(this);
            // Still alive: the tracker holds the listener while telling it.
            m_events->push_back(m_name + " returns");
        }
    }

    std::string m_name;
    // Borrowed from the fixture. The destructor writes to it as well, so the log must outlive the
    // listener.
    DestructionLog* m_events;
    IAllocationTracker* m_removeOnNotice = nullptr;
    IAllocationTracker* m_removeOnDestruction = nullptr;
};

class CAllocationTrackerTest : public ::testing::Test {
protected:
    P<CRecordingListener> listener(const char* name) { return make<CRecordingListener>(name, &events); }

    // Declared before the tracker and therefore destroyed after it: a listener released together
    // with the tracker can still write its last entry.
    DestructionLog events;
    P<IAllocationTracker> tracker = CAllocationTracker::create();
};

} // namespace

TEST_F(CAllocationTrackerTest, TellsListenersInTheOrderOfRegistration) {
    P<CRecordingListener> a = listener("A");
    P<CRecordingListener> b = listener("B");
    P<CRecordingListener> c = listener("C");
    tracker->addListener(a);
    tracker->addOwnedListener(b);
    tracker->addListener(c);
    tracker->notifyAllocation(40000);
    tracker->notifyRelease(40000);
    EXPECT_EQ("A+40000,B+40000,C+40000,A-40000,B-40000,C-40000", join(events));
    // The tracker does not keep a and c alive, so they are taken out before the local pointers let
    // go of them.
    tracker->removeListener(a);
    tracker->removeListener(b);
    tracker->removeListener(c);
}

TEST_F(CAllocationTrackerTest, RemovedListenerIsToldNoMore) {
    P<CRecordingListener> a = listener("A");
    P<CRecordingListener> b = listener("B");
    tracker->addListener(a);
    tracker->addListener(b);
    EXPECT_TRUE(tracker->removeListener(a));
    EXPECT_FALSE(tracker->removeListener(a));
    tracker->notifyAllocation(1);
    EXPECT_EQ("B+1", join(events));
    EXPECT_TRUE(tracker->removeListener(b));
}

TEST_F(CAllocationTrackerTest, RemovingAListenerAddedTwiceDropsOneEntry) {
    P<CRecordingListener> a = listener("A");
    tracker->addListener(a);
    tracker->addOwnedListener(a);
    // The listener has two entries, one of each kind. One removal leaves the other, so the notice
    // below is logged once, not twice or not at all.
    EXPECT_TRUE(tracker->removeListener(a));
    tracker->notifyRelease(7);
    EXPECT_EQ("A-7", join(events));
    EXPECT_TRUE(tracker->removeListener(a));
    EXPECT_FALSE(tracker->removeListener(a));
}

TEST_F(CAllocationTrackerTest, FrailListenerIsNotKeptAlive) {
    P<CRecordingListener> a = listener("A");
    a->removeOnDestruction(tracker);
    tracker->addListener(a);
    // This drops the last reference. The destructor takes the listener out of the tracker, so the
    // notice that follows adds nothing to the log.
    a = nullptr;
    EXPECT_EQ("~A", join(events));
    tracker->notifyAllocation(5);
    EXPECT_EQ("~A", join(events));
}

TEST_F(CAllocationTrackerTest, OwnedListenerLivesWhileTheTrackerHoldsIt) {
    P<CRecordingListener> a = listener("A");
    // Kept as the key for the removal, since the counted pointer is given up before it. It holds
    // no reference itself.
    IAllocationTrackerListener* raw = a;
    tracker->addOwnedListener(a);
    a = nullptr;
    tracker->notifyAllocation(5);
    EXPECT_EQ("A+5", join(events));
    EXPECT_TRUE(tracker->removeListener(raw));
    EXPECT_EQ("A+5,~A", join(events));
}

TEST_F(CAllocationTrackerTest, OwnedListenerThatRemovesItselfWhileToldFinishesItsCall) {
    P<CRecordingListener> a = listener("A");
    IAllocationTrackerListener* raw = a;
    a->removeOnFirstNotice(tracker);
    tracker->addOwnedListener(a);
    a = nullptr;
    tracker->notifyAllocation(9);
    // The listener's last reference is dropped inside its own notice, yet the call returns first
    // and the destruction comes after it.
    EXPECT_EQ("A+9,A returns,~A", join(events));
    EXPECT_FALSE(tracker->removeListener(raw));
}

TEST_F(CAllocationTrackerTest, TrackerWithoutListenersIgnoresNotices) {
    tracker->notifyAllocation(100);
    tracker->notifyRelease(100);
    EXPECT_TRUE(events.empty());
}
