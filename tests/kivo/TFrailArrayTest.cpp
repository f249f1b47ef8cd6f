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
        std::vector<P<IListener>> snapshot = list.snapshotFromLast();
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

namespace {

// A frail entry's listener that takes itself out of the list as it dies,
// and notes what snapshots of the list hold meanwhile.
class CSelfRemovingListener : public CObject, public virtual IListener {
public:
    explicit CSelfRemovingListener(TFrailArray<IListener>* list) : m_list(list) {}
    ~CSelfRemovingListener() override {
        for (const P<IListener>& held : m_list->snapshotFromLast())
            fromLast.push_back(held->id());
        for (const P<IListener>& held : m_list->snapshotFromFirst())
            fromFirst.push_back(held->id());
        m_list->remove(this);
    }
    int id() const override { return 9; }

    static std::vector<int> fromLast;
    static std::vector<int> fromFirst;

private:
    TFrailArray<IListener>* m_list;
};

std::vector<int> CSelfRemovingListener::fromLast;
std::vector<int> CSelfRemovingListener::fromFirst;

} // namespace

TEST_F(TFrailArrayTest, HeldSnapshotsPassOverAListenerOnItsWayOutAndHoldTheOthersInOrder) {
    P<CListener> a = listener(1), b = listener(2);
    list.add(a);
    P<CSelfRemovingListener> going = make<CSelfRemovingListener>(&list);
    list.add(going);
    list.addOwned(b);
    going = nullptr;
    EXPECT_EQ(CSelfRemovingListener::fromLast, (std::vector<int>{2, 1}));
    EXPECT_EQ(CSelfRemovingListener::fromFirst, (std::vector<int>{1, 2}));
    EXPECT_EQ(list.getCount(), 2);

    // What a snapshot holds outlives its removal and every other reference.
    {
        std::vector<P<IListener>> held = list.snapshotFromFirst();
        list.remove(a);
        a = nullptr;
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ("listener 1", join(log));
}

namespace {

// The part of a listener that takes it out of the list as it dies: a base of
// its own beside the counted one, so that when it dies the listener's own
// part, and the type that names the count, have gone. Its references go to
// the listener's count.
class CRemovingPart : public virtual IListener {
public:
    CRemovingPart(TFrailArray<IListener>* list, const CReferencable* counted) : m_list(list), m_counted(counted) {}
    ~CRemovingPart() override {
        for (const P<IListener>& held : m_list->snapshotFromLast())
            fromLast.push_back(held->id());
        for (const P<IListener>& held : m_list->snapshotFromFirst())
            fromFirst.push_back(held->id());
        for (int32_t i = 0; i < m_list->getCount(); ++i)
            got.push_back(m_list->get(i).get() ? m_list->get(i)->id() : 0);
        m_list->remove(this);
    }
    int id() const override { return 9; }
    void addRef() const override { m_counted->CReferencable::addRef(); }
    void release() const override { m_counted->CReferencable::release(); }

    static std::vector<int> fromLast;
    static std::vector<int> fromFirst;
    static std::vector<int> got;

private:
    TFrailArray<IListener>* m_list;
    const CReferencable* m_counted;
};

std::vector<int> CRemovingPart::fromLast;
std::vector<int> CRemovingPart::fromFirst;
std::vector<int> CRemovingPart::got;

class CListenerWithARemovingPart : public CObject, public CRemovingPart {
public:
    explicit CListenerWithARemovingPart(TFrailArray<IListener>* list) : CRemovingPart(list, this) {}
    void addRef() const override { CObject::addRef(); }
    void release() const override { CObject::release(); }
};

} // namespace

// Nothing of a dying listener but its count is read: a listener whose last
// part to go takes it out is passed over by snapshots and gives a null entry,
// though its type no longer shows its count by then.
TEST_F(TFrailArrayTest, AListenerDyingInAPartOfItsOwnIsPassedOverAndNeverRevived) {
    P<CListener> a = listener(1);
    list.add(a);
    P<CListenerWithARemovingPart> going = make<CListenerWithARemovingPart>(&list);
    list.add(going);
    going = nullptr;
    EXPECT_EQ(CRemovingPart::fromLast, (std::vector<int>{1}));
    EXPECT_EQ(CRemovingPart::fromFirst, (std::vector<int>{1}));
    EXPECT_EQ(CRemovingPart::got, (std::vector<int>{1, 0}));
    EXPECT_EQ(list.getCount(), 1);
    list.remove(a);
}

TEST_F(TFrailArrayTest, ATakenEntryCarriesAnOwnedEntrysReference) {
    for (bool owned : {true, false}) {
        log.clear();
        P<CListener> a = listener(1);
        if (owned)
            list.addOwned(a);
        else
            list.add(a);
        IListener* raw = a;
        {
            PFrail<IBase> entry;
            ASSERT_TRUE(list.take(raw, entry)) << owned;
            EXPECT_EQ(0, list.getCount()) << owned;
            EXPECT_EQ(owned, entry.isOwned());
            a = nullptr;
            EXPECT_EQ(owned ? "" : "listener 1", join(log)) << owned;
        }
        EXPECT_EQ("listener 1", join(log)) << owned;
        PFrail<IBase> none;
        EXPECT_FALSE(list.take(raw, none)) << owned;
    }
}
