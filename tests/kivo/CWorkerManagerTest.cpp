/*
 * Checks how a CWorkerManager runs, times and lets go of its workers. The tests register probe
 * workers that write their name to a shared log and count their managers, run a cycle with work(),
 * then compare the log, the counts and the interval. GoogleTest builds a fresh fixture for each
 * test, so the log, the kept workers and the manager never carry over. A second manager class
 * counts change notices to show how news travels from a child manager to its parent.
 */
#include "kivo/CWorkerManager.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CObject.h"
#include "kivo/ITimeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;

namespace {

// A worker with a fixed period that notes each call in a shared log, and can
// remove itself from a manager while it works.
class CProbeWorker : public CObject, public virtual IWorker {
public:
    CProbeWorker(std::string name, int32_t interval, std::vector<std::string>* log)
        : m_name(std::move(name)), m_interval(interval), m_log(log) {}

    void work() override {
        m_log->push_back(m_name);
        // Removal comes after the log entry, so a worker that drops out in mid-cycle still shows
        // up once for that cycle.
        if (removeSelfFrom)
            removeSelfFrom->removeWorker(this);
    }
    int64_t getLastWorkTime() override { return 0; }
    int32_t getInterval() override { return m_interval; }
    void addManager(IWorkerManager*) override { ++managers; }
    bool removeManager(IWorkerManager*) override {
        --managers;
        return true;
    }

    IWorkerManager* removeSelfFrom = nullptr;
    // Follows addManager and removeManager without a lower bound, so a removal with no matching
    // addition shows as -1.
    int managers = 0;

private:
    std::string m_name;
    int32_t m_interval;
    std::vector<std::string>* m_log;
};

// A parent that counts the workerChanged calls it receives.
class CCountingManager : public CWorkerManager {
public:
    void workerChanged(IWorker* worker) override {
        ++changes;
        CWorkerManager::workerChanged(worker);
    }
    int changes = 0;
};

class CWorkerManagerTest : public ::testing::Test {
protected:
    P<CProbeWorker> worker(const std::string& name, int32_t interval) {
        P<CProbeWorker> made = make<CProbeWorker>(name, interval, &log);
        // The extra reference lasts as long as the fixture, so a worker outlives its removal from
        // a manager.
        keep.push_back(made);
        return made;
    }

    std::vector<std::string> log;
    std::vector<P<CProbeWorker>> keep;
    // Declared last and so destroyed first: the manager goes while the workers and the log they
    // point to still exist.
    P<CWorkerManager> manager = make<CWorkerManager>();
};

} // namespace

TEST_F(CWorkerManagerTest, EmptyManagerNotesTheTimeOfACycleAndAsksForNoPeriod) {
    int64_t before = getGlobalInstance<ITimeManager>()->getTimeMillis();
    EXPECT_EQ(0, manager->getLastWorkTime());
    manager->work();
    // Not strictly greater: the clock counts milliseconds, and the cycle can finish within the one
    // in which it began.
    EXPECT_GE(manager->getLastWorkTime(), before);
    EXPECT_EQ(0, manager->getInterval());
}

TEST_F(CWorkerManagerTest, IntervalIsTheGreatestCommonDivisorOfThePeriods) {
    struct Case {
        std::vector<int32_t> periods;
        int32_t interval;
    };
    // Zero periods don't take part: {20, 0, 50} gives 10, and a further 3 brings that down to 1.
    // With nothing but zeros the result is 0. A negative period forces 1, so {-5, 40} doesn't give
    // 5.
    const Case cases[] = {
        {{}, 0},          {{0}, 0},         {{30, 45}, 15},   {{0, 40}, 40},   {{7, 5}, 1},
        {{20, 0, 50}, 10}, {{20, 0, 50, 3}, 1}, {{-5, 40}, 1}, {{100}, 100},
    };
    for (const Case& c : cases) {
        P<CWorkerManager> fresh = make<CWorkerManager>();
        std::vector<P<CProbeWorker>> workers;
        for (int32_t period : c.periods) {
            workers.push_back(worker("w", period));
            fresh->addWorker(workers.back());
        }
        EXPECT_EQ(c.interval, fresh->getInterval()) << testing::PrintToString(c.periods);
        for (const P<CProbeWorker>& w : workers)
            fresh->removeWorker(w);
        EXPECT_EQ(0, fresh->getInterval());
    }
}

TEST_F(CWorkerManagerTest, CallsEveryWorkerLastRegisteredFirst) {
    P<CProbeWorker> a = worker("a", 0), b = worker("b", 0), c = worker("c", 0);
    manager->addWorker(a);
    manager->addWorker(b);
    manager->addWorker(c);
    manager->work();
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), log);
    manager->removeWorker(a);
    manager->removeWorker(b);
    manager->removeWorker(c);
}

TEST_F(CWorkerManagerTest, WorkerAddedTwiceWorksTwiceAndOneRemovalDropsOneEntry) {
    P<CProbeWorker> a = worker("a", 0);
    manager->addWorker(a);
    manager->addWorker(a);
    EXPECT_EQ(2, a->managers);
    manager->work();
    EXPECT_EQ((std::vector<std::string>{"a", "a"}), log);
    manager->removeWorker(a);
    EXPECT_EQ(1, a->managers);
    log.clear();
    manager->work();
    EXPECT_EQ((std::vector<std::string>{"a"}), log);
    manager->removeWorker(a);
}

TEST_F(CWorkerManagerTest, RemovingAStrangerStillTellsIt) {
    P<CProbeWorker> a = worker("a", 0), stranger = worker("s", 0);
    manager->addWorker(a);
    // The stranger was never added, yet its removeManager is called, which takes its count from 0
    // to -1. The registered worker stays.
    manager->removeWorker(stranger);
    EXPECT_EQ(-1, stranger->managers);
    manager->work();
    EXPECT_EQ((std::vector<std::string>{"a"}), log);
    manager->removeWorker(a);
}

TEST_F(CWorkerManagerTest, WorkerRemovingItselfLetsTheCycleGoOn) {
    P<CProbeWorker> a = worker("a", 0), b = worker("b", 0), c = worker("c", 0);
    manager->addWorker(a);
    manager->addWorker(b);
    manager->addWorker(c);
    c->removeSelfFrom = manager.get();
    b->removeSelfFrom = manager.get();
    manager->work();
    // Both c and b leave while they run. The worker registered first must still be reached, and
    // none may be called twice.
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), log);
    log.clear();
    manager->work();
    EXPECT_EQ((std::vector<std::string>{"a"}), log);
    manager->removeWorker(a);
}

TEST_F(CWorkerManagerTest, OwnedWorkerLivesWhileTheManagerHoldsIt) {
    P<CProbeWorker> owned = make<CProbeWorker>("owned", 0, &log);
    CProbeWorker* seen = owned.get();
    manager->addOwnedWorker(owned);
    // Drops the last reference held by the test. The worker was made without worker(), because the
    // copy in keep would have kept it alive whatever the manager does.
    owned = nullptr;
    manager->work();
    EXPECT_EQ((std::vector<std::string>{"owned"}), log);
    manager->removeWorker(seen);
}

TEST_F(CWorkerManagerTest, ChildManagerTellsItsParentOfEveryChange) {
    P<CCountingManager> parent = make<CCountingManager>();
    P<CWorkerManager> child = make<CWorkerManager>();
    parent->addWorker(child);
    // Registering the child sends no change notice, so the counts of 1 and 2 below come from the
    // child's own addition and removal.
    EXPECT_EQ(0, parent->changes);
    P<CProbeWorker> a = worker("a", 30);
    child->addWorker(a);
    EXPECT_EQ(1, parent->changes);
    EXPECT_EQ(30, parent->getInterval());
    child->removeWorker(a);
    EXPECT_EQ(2, parent->changes);
    EXPECT_EQ(0, parent->getInterval());

    // The child is a worker of its parent, so one cycle of the parent runs the child's cycle too
    // and sets its time.
    parent->work();
    EXPECT_GT(child->getLastWorkTime(), 0);
    parent->removeWorker(child);
}

TEST_F(CWorkerManagerTest, DestroyedManagerLeavesItsWorkers) {
    P<CProbeWorker> a = worker("a", 10);
    manager->addWorker(a);
    manager->addWorker(a);
    // Two registrations brought the count to 2. The manager has to undo both as it goes for the
    // count to reach 0.
    manager = nullptr;
    EXPECT_EQ(0, a->managers);
}
