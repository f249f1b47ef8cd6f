/*
 * Exercises a registry that creates one shared object per key on first request, returns the same
 * one afterwards and lets go of them in reverse order on cleanup. The fixture gives each test its
 * own registry and destruction log, reached through file-level pointers because creators and
 * destroy hooks are plain functions without context. Probes add their name to the log as they die,
 * so tests read the teardown order from it, while a counter shows how many probes the creators
 * made. The last two tests use the process-wide registry instead.
 */
#include "kivo/CGlobalObjFactory.h"

#include "kivo/CError.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/String.h"
#include "kivo/TestText.h"
#include "kivo/win32/OsUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;

namespace {

// A counted test kind that records its destruction by name. Its destructor
// may request another kind of the registry under test.
class CProbe : public CObject {
public:
    CProbe(std::string name, std::vector<std::string>* destroyed)
        : m_name(std::move(name)), m_destroyed(destroyed) {}
    ~CProbe() override;

    const std::string& name() const { return m_name; }
    void (*onDestroy)() = nullptr;

private:
    std::string m_name;
    // Not owned; the log must outlive the probe, whose destructor writes to it.
    std::vector<std::string>* m_destroyed;
};

// The hook runs before the name is logged, so a kind it requests is created while this probe is
// still being destroyed.
CProbe::~CProbe() {
    if (onDestroy)
        onDestroy();
    m_destroyed->push_back(m_name);
}

// Creators are plain functions; they reach the registry under test and the
// destruction log through these.
CGlobalObjFactory* g_registry = nullptr;
std::vector<std::string>* g_destroyed = nullptr;
// Atomic because creators also run on worker threads.
std::atomic<int> g_creatorRuns{0};
// Only the addresses serve as keys; the values are not read.
char g_keyA, g_keyB, g_keyC, g_keyInner, g_keyOuter;

// Counts a run only when a creator gets this far, so one that throws earlier leaves the counter
// alone.
P<CProbe> probe(const char* name) {
    ++g_creatorRuns;
    return make<CProbe>(name, g_destroyed);
}

P<CProbe> createA() { return probe("A"); }
P<CProbe> createB() { return probe("B"); }
P<CProbe> createC() { return probe("C"); }
P<CProbe> createInner() { return probe("inner"); }

// Returns a borrowed pointer that is good only while the registry or a caller's P holds the
// object, so it must not be used after a cleanup unless a reference was kept.
CProbe* get(const void* key, P<CProbe> (*creator)()) {
    return g_registry->getInstance<CProbe>(key, creator).get();
}

std::thread::id g_innerCreatorThread;
// Requests the inner kind before building its own probe, so the inner one is complete and
// registered first.
P<CProbe> createOuter() {
    g_innerCreatorThread = std::this_thread::get_id();
    get(&g_keyInner, &createInner);
    return probe("outer");
}

class CGlobalObjFactoryTest : public ::testing::Test {
protected:
    // One test also calls this directly for each of its cases. The log is cleared after the new
    // registry replaces the old one, because probes released by that step may still write to it.
    void SetUp() override {
        g_destroyed = &m_destroyed;
        m_registry = make<CGlobalObjFactory>();
        g_registry = m_registry.get();
        g_creatorRuns = 0;
        m_destroyed.clear();
    }
    // The registry goes first, while the pointers that destroy hooks and creators use are still
    // set.
    void TearDown() override {
        m_registry = nullptr;
        g_registry = nullptr;
        g_destroyed = nullptr;
    }

    P<CGlobalObjFactory> m_registry;
    // Declared after the registry and so destroyed before it; TearDown must therefore release the
    // registry while this log still exists.
    std::vector<std::string> m_destroyed;
};

} // namespace

TEST_F(CGlobalObjFactoryTest, RacingFirstRequestsGetOneInstanceFromOneCreatorRun) {
    static std::atomic<bool> go{false};
    // Being static, the flag keeps its value when the test is repeated in one process, so it is
    // reset here.
    go = false;
    struct Slow {
        static P<CProbe> create() {
            win32::sleepMilliseconds(20);  // widens the window in which the others arrive
            return probe("slow");
        }
    };
    const int threads = 8;
    std::vector<CProbe*> seen(threads, nullptr);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([i, &seen] {
            while (!go)
                std::this_thread::yield();
            // Each thread writes only its own slot of a vector sized beforehand, so no lock is
            // needed.
            seen[i] = get(&g_keyA, &Slow::create);
        });
    }
    go = true;
    for (auto& worker : workers)
        worker.join();
    // Without this check, eight null results would pass as equal.
    ASSERT_NE(seen[0], nullptr);
    for (CProbe* instance : seen)
        EXPECT_EQ(instance, seen[0]);
    EXPECT_EQ(g_creatorRuns.load(), 1);
}

TEST_F(CGlobalObjFactoryTest, CreatorRequestingAnotherKindCompletesOnTheSameThreadInnerFirst) {
    CProbe* outer = get(&g_keyOuter, &createOuter);
    EXPECT_EQ(outer->name(), "outer");
    EXPECT_EQ(g_innerCreatorThread, std::this_thread::get_id());
    std::deque<const void*> order = m_registry->getCreationOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &g_keyInner);
    EXPECT_EQ(order[1], &g_keyOuter);
    // The inner kind, requested by the outer one, is destroyed after it.
    m_registry->cleanup();
    EXPECT_EQ(m_destroyed, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(CGlobalObjFactoryTest, RequestForAnExistingKindReturnsTheSameEntry) {
    void* first = m_registry->getInstance<CProbe>(&g_keyA, &createA);
    void* second = m_registry->getInstance<CProbe>(&g_keyA, &createA);
    EXPECT_EQ(first, second);
    EXPECT_EQ(g_creatorRuns.load(), 1);
}

TEST_F(CGlobalObjFactoryTest, KeysAreIdentitiesNotTypes) {
    CProbe* a = get(&g_keyA, &createA);
    // Same type and same creator as above; only the key differs, and that alone must give a second
    // object.
    CProbe* b = get(&g_keyB, &createA);
    EXPECT_NE(a, b);
}

TEST_F(CGlobalObjFactoryTest, CleanupDestroysInReverseOrderOfCreation) {
    get(&g_keyA, &createA);
    get(&g_keyB, &createB);
    get(&g_keyC, &createC);
    m_registry->cleanup();
    EXPECT_EQ(m_destroyed, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_TRUE(m_registry->getCreationOrder().empty());
}

TEST_F(CGlobalObjFactoryTest, CleanupOfAnEmptyRegistryAndASecondCleanupDestroyNothing) {
    m_registry->cleanup();
    EXPECT_TRUE(m_destroyed.empty());
    get(&g_keyA, &createA);
    m_registry->cleanup();
    // Were A released twice, or created again, the log would hold more than one entry.
    m_registry->cleanup();
    EXPECT_EQ(m_destroyed, (std::vector<std::string>{"A"}));
}

TEST_F(CGlobalObjFactoryTest, RequestAfterCleanupCreatesAfreshWhileAHeldInstanceLivesOn) {
    // Adds a second reference, so the cleanup below drops the registry's share without destroying
    // the object.
    P<CProbe> held = get(&g_keyA, &createA);
    m_registry->cleanup();
    EXPECT_TRUE(m_destroyed.empty());
    EXPECT_EQ(held->name(), "A");

    CProbe* fresh = get(&g_keyA, &createA);
    // The held object still occupies its memory, so the new one cannot happen to get the same
    // address.
    EXPECT_NE(fresh, held.get());
    EXPECT_EQ(g_creatorRuns.load(), 2);

    held = nullptr;
    // A single entry shows that the old instance died here and the fresh one is still registered.
    EXPECT_EQ(m_destroyed, (std::vector<std::string>{"A"}));
}

TEST_F(CGlobalObjFactoryTest, DestructorRequestingAKindDuringCleanupIsServed) {
    struct Case {
        const char* name;
        bool requestFromFirstCreated;  // A (created first) requests B, else B requests A
        std::vector<std::string> destroyed;
    };
    const Case cases[] = {
        // B is destroyed first and finds A still registered.
        {"kind not yet destroyed is found", false, {"B", "A"}},
        // A runs after B was destroyed: B is created anew and destroyed by a later pass.
        {"kind already destroyed is created anew", true, {"B", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CProbe* a = get(&g_keyA, &createA);
        CProbe* b = get(&g_keyB, &createB);
        // Hooks are set on these two instances only. The B created anew by A's hook has none, so
        // it requests nothing further and the cleanup can come to an end.
        if (c.requestFromFirstCreated)
            a->onDestroy = [] { get(&g_keyB, &createB); };
        else
            b->onDestroy = [] { get(&g_keyA, &createA); };
        m_registry->cleanup();
        EXPECT_EQ(m_destroyed, c.destroyed);
        EXPECT_TRUE(m_registry->getCreationOrder().empty());
        TearDown();
    }
}

TEST_F(CGlobalObjFactoryTest, ThrowingCreatorLeavesNoEntryAndTheNextRequestRetries) {
    // Static because a member function of a local struct cannot use the automatic variables around
    // it.
    static bool fail;
    fail = true;
    struct Flaky {
        static P<CProbe> create() {
            if (fail) {
                // Cleared before the throw, so the first request fails and the next one succeeds.
                fail = false;
                throw CError(String("creator failed"));
            }
            return probe("flaky");
        }
    };
    EXPECT_THROW(get(&g_keyA, &Flaky::create), CError);
    EXPECT_TRUE(m_registry->getCreationOrder().empty());

    // Retried on another thread: the failed creation released the creation lock.
    CProbe* created = nullptr;
    std::thread other([&created] { created = get(&g_keyA, &Flaky::create); });
    other.join();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name(), "flaky");
    // One entry in total: the failed attempt added nothing beside the successful one.
    EXPECT_EQ(m_registry->getCreationOrder().size(), 1u);
}

TEST(CGlobalObjFactoryGlobalTest, GetFactoryReturnsOneRegistry) {
    EXPECT_EQ(&CGlobalObjFactory::getFactory(), &CGlobalObjFactory::getFactory());
}

// The accessor's result is the caller's own reference: an instance the
// caller keeps outlives a cleanup made on another thread.
TEST(CGlobalObjFactoryGlobalTest, KeptInstanceOutlivesACleanupOnAnotherThread) {
    P<IStringLocalizer> kept = getGlobalInstance<IStringLocalizer>();
    auto references = [&] { return dynamic_cast<const CReferencable&>(*kept).getReferenceCount(); };
    // The starting count is measured, not assumed, since others such as the registry hold
    // references too.
    int32_t counted = references();
    {
        P<IStringLocalizer> again = getGlobalInstance<IStringLocalizer>();
        EXPECT_EQ(again.get(), kept.get());
        // Only a result that carries its own reference raises the count; a borrowed one would
        // leave it unchanged.
        EXPECT_EQ(counted + 1, references());
    }
    std::thread cleaner([] { CGlobalObjFactory::getFactory().cleanup(); });
    cleaner.join();
    // With the registry's reference gone, the local one is the last, and the object must still
    // work below.
    EXPECT_EQ(1, references());
    kept->setText(String("kivo.test.key"), String("kept"));
    EXPECT_EQ(L"kept", kivo::test::wideText(kept->localize(String("kivo.test.key"), String("default"))));
    // The registry creates a new instance here while the old one is still alive, so the two
    // addresses must differ.
    EXPECT_NE(kept.get(), getGlobalInstance<IStringLocalizer>().get());
}
