#include "kivo/TFrailArray.h"

#include "kivo/CountedTestObject.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

class IListener : public virtual IBase {
public:
    virtual int id() const = 0;
};

class CListener : public CObject, public virtual IListener {
public:
    CListener(int id, DestructionLog* log) : m_id(id), m_log(log) {}
    ~CListener() override { m_log->push_back("listener " + std::to_string(m_id)); }
    int id() const override { return m_id; }

private:
    int m_id;
    DestructionLog* m_log;
};

class TFrailArrayTest : public ::testing::Test {
protected:
    P<CListener> listener(int id) { return make<CListener>(id, &log); }

    DestructionLog log;
    TFrailArray<IListener> list;
};

} // namespace

TEST_F(TFrailArrayTest, AFrailEntryDoesNotKeepTheListenerAlive) {
    P<CListener> a = listener(1);
    list.add(a);
    EXPECT_EQ(1, list.getCount());
    EXPECT_TRUE(list.remove(a));
    a = nullptr;
    EXPECT_EQ("listener 1", join(log));
}

TEST_F(TFrailArrayTest, AnOwnedEntryKeepsTheListenerUntilItIsRemoved) {
    P<CListener> a = listener(1);
    list.addOwned(a);
    IListener* raw = a;
    a = nullptr;
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(list.remove(raw));
    EXPECT_EQ("listener 1", join(log));
    EXPECT_EQ(0, list.getCount());
}

TEST_F(TFrailArrayTest, GetOfAFrailEntryHoldsTheListenerWhileTheCallerKeepsIt) {
    P<CListener> a = listener(1);
    list.add(a);
    {
        PFrail<IListener> entry = list.get(0);
        EXPECT_TRUE(entry.isOwned());
        EXPECT_EQ(1, entry->id());
        // Removed and dropped by everyone else during the call.
        list.remove(a);
        a = nullptr;
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(1, entry->id());
    }
    EXPECT_EQ("listener 1", join(log));
}

TEST_F(TFrailArrayTest, EntriesStayInTheOrderTheyWereAdded) {
    P<CListener> a = listener(1), b = listener(2), c = listener(3);
    list.add(a);
    list.addOwned(b);
    list.add(c);
    ASSERT_EQ(3, list.getCount());
    EXPECT_EQ(1, list.get(0)->id());
    EXPECT_EQ(2, list.get(1)->id());
    EXPECT_EQ(3, list.get(2)->id());
    list.remove(a);
    list.remove(c);
}

TEST_F(TFrailArrayTest, RemoveTakesTheFirstOfTwoEntriesWhateverTheirKind) {
    P<CListener> a = listener(1);
    list.addOwned(a);
    list.add(a);
    EXPECT_TRUE(list.remove(a));
    ASSERT_EQ(1, list.getCount());
    // What is left is the frail entry: dropping our reference ends the listener.
    EXPECT_EQ(1, list.get(0)->id());
    a = nullptr;
    EXPECT_EQ("listener 1", join(log));
}

TEST_F(TFrailArrayTest, RemovingAnAbsentListenerAnswersFalse) {
    P<CListener> a = listener(1), b = listener(2);
    list.add(a);
    EXPECT_FALSE(list.remove(b));
    EXPECT_EQ(1, list.getCount());
    list.remove(a);
}

TEST_F(TFrailArrayTest, DestroyingTheListReleasesOwnedEntriesOnly) {
    P<CListener> frail = listener(1);
    {
        TFrailArray<IListener> local;
        local.add(frail);
        local.addOwned(listener(2));
    }
    EXPECT_EQ("listener 2", join(log));
}

TEST_F(TFrailArrayTest, ASnapshotHoldsEveryListenerLastAddedFirstWhateverIsRemovedMeanwhile) {
    P<CListener> a = listener(1), b = listener(2);
    list.add(a);
    list.addOwned(b);
    list.add(a);
    IListener* owned = b;
    b = nullptr;
    {
        std::vector<PFrail<IListener>> snapshot = list.snapshotFromLast();
        list.remove(owned);
        list.remove(a);
        list.remove(a);
        ASSERT_EQ(3u, snapshot.size());
        EXPECT_EQ(1, snapshot[0]->id());
        EXPECT_EQ(2, snapshot[1]->id());
        EXPECT_EQ(1, snapshot[2]->id());
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ("listener 2", join(log));
    EXPECT_TRUE(list.snapshotFromLast().empty());
}

TEST_F(TFrailArrayTest, AVisitThatRemovesListenersNeitherSkipsNorRepeatsAny) {
    P<CListener> a = listener(1), b = listener(2), c = listener(3);
    list.add(a);
    list.add(b);
    list.add(c);
    std::vector<int> visited;
    // The last listener removes the first: the ones between are still
    // visited once each, and the removed one not at all.
    list.visitFromLast([&](IListener* each) {
        visited.push_back(each->id());
        if (each->id() == 3)
            list.remove(a);
    });
    EXPECT_EQ(visited, (std::vector<int>{3, 2}));

    // A listener that removes itself leaves the walk to go on with the next.
    visited.clear();
    list.add(a);
    EXPECT_FALSE(list.anyFromLast([&](IListener* each) {
        visited.push_back(each->id());
        list.remove(each);
        return false;
    }));
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(list.getCount(), 0);
}
