/*
 * Checks which logs a line reaches, and in what order, when it is handed to a manager that keeps
 * logs per component name. A log registered under the empty name gets the lines of every
 * component, after that component's own logs. The recording logs append to one journal shared by
 * the fixture, so a single comparison covers content, order and missing lines. An entry reads
 * name, level, component and text, with "@" and the time added when a time other than "now" was
 * passed. Taking the journal empties it, so each comparison sees just the lines since the last
 * one.
 */
#include "kivo/CLogManager.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ISignalFactory.h"
#include "kivo/CRecordingLog.h"
#include "kivo/String.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using kivo::test::CRecordingLog;
using kivo::test::Journal;

namespace {

class CLogManagerTest : public ::testing::Test {
protected:
    // A new log writing into the shared journal, registered for component.
    P<CRecordingLog> add(const wchar_t* name, const wchar_t* component) {
        P<CRecordingLog> log = make<CRecordingLog>(name, &journal);
        manager->addLog(String(component), log.get());
        return log;
    }

    // Swapping hands over the lines and leaves the shared journal empty but in place, so the logs'
    // pointers to it stay valid.
    Journal takeJournal() {
        Journal lines;
        lines.swap(journal);
        return lines;
    }

    // Declared before the manager because members are destroyed in reverse order: the manager lets
    // go of its logs while the journal they point to still exists.
    Journal journal;
    P<CLogManager> manager = make<CLogManager>();
};

// Counts its own destruction, to show which references the manager holds.
class CCountedLog : public CRecordingLog {
public:
    CCountedLog(Journal* journal, int* destroyed) : CRecordingLog(L"counted", journal), m_destroyed(destroyed) {}
    ~CCountedLog() override { ++*m_destroyed; }

private:
    // Points to a counter owned by the test, which must outlive the log since the destructor
    // writes through it.
    int* m_destroyed;
};

} // namespace

TEST_F(CLogManagerTest, WithoutLogsEveryCallDoesNothing) {
    // A null log is ignored, under a component's name and under the empty name alike.
    manager->addLog(String("net"), nullptr);
    manager->addLog(String(""), nullptr);
    manager->logError(String("net"), String("down"));
    // Level 7 is above the minimum, so the silence comes from having no logs and not from the
    // level test.
    manager->log(7, String(""), String("x"), 5);
    manager->setFormat(String("net"), String("%LOG%"));
    manager->removeLog(String("net"), make<CRecordingLog>(L"A", &journal).get());
    manager->removeLog(String(""), nullptr);
    manager->logException(String(""), CError(String("m")));
    EXPECT_TRUE(journal.empty());
}

TEST_F(CLogManagerTest, ComponentLogsKeepTheirFirstThenNewestFirstAndAllComponentsLogsComeAfterNewestFirst) {
    // A component's list grows behind its first log: A, then A B, then A C B. The list for all
    // components grows at the front: X, then Y X, then Z Y X.
    add(L"A", L"net");
    add(L"B", L"net");
    add(L"C", L"net");
    add(L"X", L"");
    add(L"Y", L"");
    add(L"Z", L"");
    manager->logError(String("net"), String("down"));
    manager->logError(String("disk"), String("full"));
    // A line with an empty component goes through the list for all components once, not a second
    // time as if that were also the component's own list.
    manager->logError(String(""), String("all"));
    EXPECT_EQ(takeJournal(), (Journal{
                                 L"A 3 net: down", L"C 3 net: down", L"B 3 net: down",
                                 L"Z 3 net: down", L"Y 3 net: down", L"X 3 net: down",
                                 L"Z 3 disk: full", L"Y 3 disk: full", L"X 3 disk: full",
                                 L"Z 3 : all", L"Y 3 : all", L"X 3 : all",
                             }));
}

TEST_F(CLogManagerTest, LogForAComponentAndForAllGetsEachLineTwiceFirstAsTheComponentsLog) {
    P<CRecordingLog> both = add(L"A", L"net");
    // The same object now stands in both lists, and no duplicate is filtered out. B is added later
    // and goes in front of it, which gives A, B, A.
    manager->addLog(String(""), both.get());
    add(L"B", L"");
    manager->logWarning(String("net"), String("slow"));
    EXPECT_EQ(takeJournal(), (Journal{L"A 2 net: slow", L"B 2 net: slow", L"A 2 net: slow"}));
}

TEST_F(CLogManagerTest, ComponentNamesAreCaseSensitive) {
    add(L"upper", L"Net");
    add(L"lower", L"net");
    manager->logInfo(String("net"), String("a"));
    // "NET" matches neither registered name, so this line leaves no entry.
    manager->logInfo(String("NET"), String("b"));
    manager->logInfo(String("Net"), String("c"));
    EXPECT_EQ(takeJournal(), (Journal{L"lower 1 net: a", L"upper 1 Net: c"}));
}

TEST_F(CLogManagerTest, LevelFormsPassTheirLevelAndNowAndLogPassesItsArgumentsUnchanged) {
    // The default minimum is info, which would drop the debug line below.
    manager->setMinLogLevel(ILog::kDebug);
    add(L"A", L"net");
    manager->logDebug(String("net"), String("d"));
    manager->logInfo(String("net"), String("i"));
    manager->logWarning(String("net"), String("w"));
    manager->logError(String("net"), String("e"));
    manager->log(2, String("net"), String("t"), 3786912000000LL);
    // Level 9 has no named form and is still passed on as it is, neither refused nor brought down
    // to the error level.
    manager->log(9, String("net"), String("odd level"), ILog::kNow);
    EXPECT_EQ(takeJournal(), (Journal{L"A 0 net: d", L"A 1 net: i", L"A 2 net: w", L"A 3 net: e",
                                      L"A 2 net: t @3786912000000", L"A 9 net: odd level"}));
}

TEST_F(CLogManagerTest, LogExceptionWritesTheMessageNotTheTypeAtLevelError) {
    add(L"A", L"");
    // The second argument is the error's type. It must not show up in the line, which carries the
    // message alone.
    manager->logException(String("kivo_shared"), CError(String("disk on fire"), String("Fire error")));
    EXPECT_EQ(takeJournal(), (Journal{L"A 3 kivo_shared: disk on fire"}));
}

TEST_F(CLogManagerTest, LinesBelowTheManagersMinimumReachNoLog) {
    P<CRecordingLog> component = add(L"A", L"net");
    P<CRecordingLog> all = add(L"B", L"");
    EXPECT_EQ(manager->getMinLogLevel(), ILog::kInfo);
    manager->logDebug(String("net"), String("hidden"));
    // Levels are compared as plain numbers, so a negative one is below the minimum as well.
    manager->log(-5, String(""), String("negative"), ILog::kNow);
    EXPECT_TRUE(takeJournal().empty());

    // The manager lets DEBUG through; a log with its own minimum INFO drops it.
    manager->setMinLogLevel(ILog::kDebug);
    // A line has to pass two tests, the manager's minimum and then the log's own. B fails the
    // second, so only A records the debug line.
    all->setMinLogLevel(ILog::kInfo);
    manager->logDebug(String("net"), String("shown"));
    EXPECT_EQ(takeJournal(), (Journal{L"A 0 net: shown"}));
    EXPECT_EQ(component->getMinLogLevel(), ILog::kDebug);

    manager->setMinLogLevel(ILog::kError);
    manager->logWarning(String("net"), String("hidden"));
    // The minimum is a lower bound with nothing above it: level 4 passes when error, level 3, is
    // required.
    manager->log(ILog::kError + 1, String("net"), String("above error"), ILog::kNow);
    EXPECT_EQ(takeJournal(), (Journal{L"A 4 net: above error", L"B 4 net: above error"}));
}

TEST_F(CLogManagerTest, SetFormatReachesComponentThenAllLogsWithoutALevelTest) {
    add(L"A", L"net");
    add(L"B", L"");
    // A minimum of 100 would hold back every line used in these tests, yet formats still arrive
    // because they are not log lines.
    manager->setMinLogLevel(100);
    manager->setFormat(String("net"), String("%LOG%"));
    manager->setFormat(String("disk"), String("[%LOGLEVEL%]"));
    EXPECT_EQ(takeJournal(), (Journal{L"A format net: %LOG%", L"B format net: %LOG%",
                                      L"B format disk: [%LOGLEVEL%]"}));
}

TEST_F(CLogManagerTest, RemovingUnlinksTheFirstRegistrationOfThatLogWhereverItStands) {
    struct Case {
        const char* name;
        const wchar_t* component;
        std::vector<const wchar_t*> added;  // in this order
        const wchar_t* removed;             // null: a log that was never added
        Journal lines;                      // of one line "x" of the component net
    };
    // The positions follow from the order of adding. In net, A B C is kept as A C B, so C is the
    // middle one; for all components it is kept as C B A. Adding A, B, A to net gives A A B, and
    // removing A takes out one entry and leaves A B.
    const Case cases[] = {
        {"first of net", L"net", {L"A", L"B", L"C"}, L"A", {L"C 3 net: x", L"B 3 net: x"}},
        {"middle of net", L"net", {L"A", L"B", L"C"}, L"C", {L"A 3 net: x", L"B 3 net: x"}},
        {"last of net", L"net", {L"A", L"B", L"C"}, L"B", {L"A 3 net: x", L"C 3 net: x"}},
        {"only log of net", L"net", {L"A"}, L"A", {}},
        {"twice in net", L"net", {L"A", L"B", L"A"}, L"A", {L"A 3 net: x", L"B 3 net: x"}},
        {"never added to net", L"net", {L"A", L"B"}, nullptr, {L"A 3 net: x", L"B 3 net: x"}},
        {"first of all", L"", {L"A", L"B", L"C"}, L"C", {L"B 3 net: x", L"A 3 net: x"}},
        {"middle of all", L"", {L"A", L"B", L"C"}, L"B", {L"C 3 net: x", L"A 3 net: x"}},
        {"last of all", L"", {L"A", L"B", L"C"}, L"A", {L"C 3 net: x", L"B 3 net: x"}},
        {"only log of all", L"", {L"A"}, L"A", {}},
        {"twice in all", L"", {L"A", L"B", L"A"}, L"A", {L"B 3 net: x", L"A 3 net: x"}},
        {"never added to all", L"", {L"A", L"B"}, nullptr, {L"B 3 net: x", L"A 3 net: x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so no registration is carried over from the case before.
        manager = make<CLogManager>();
        // One log per name: a name added twice registers the same object again.
        std::map<std::wstring, P<CRecordingLog>> logs;
        for (const wchar_t* name : c.added) {
            // A reference into the map, so the log made below is stored there and found again when
            // its name comes up a second time.
            P<CRecordingLog>& log = logs[name];
            if (!log)
                log = make<CRecordingLog>(name, &journal);
            manager->addLog(String(c.component), log.get());
        }
        P<CRecordingLog> removed = c.removed ? logs[c.removed] : make<CRecordingLog>(L"stranger", &journal);
        manager->removeLog(String(c.component), removed.get());
        manager->logError(String("net"), String("x"));
        EXPECT_EQ(takeJournal(), c.lines);
    }
}

TEST_F(CLogManagerTest, ComponentWhoseLastLogWentStartsAfreshWithTheNextLog) {
    P<CRecordingLog> a = add(L"A", L"net");
    add(L"X", L"");
    // This takes net's only log, so the next line for net reaches X alone. B then becomes the new
    // first log and C goes in behind it, the same rule as for a component never seen before.
    manager->removeLog(String("net"), a.get());
    manager->logError(String("net"), String("x"));
    add(L"B", L"net");
    add(L"C", L"net");
    manager->logError(String("net"), String("y"));
    EXPECT_EQ(takeJournal(), (Journal{L"X 3 net: x", L"B 3 net: y", L"C 3 net: y", L"X 3 net: y"}));
}

TEST_F(CLogManagerTest, HoldsAReferencePerRegistrationUntilRemovedOrDestroyed) {
    int destroyed = 0;
    P<CCountedLog> log = make<CCountedLog>(&journal, &destroyed);
    // A plain pointer that holds no reference. It stays usable after the test drops its own only
    // as long as the manager still holds one.
    ILog* registered = log.get();
    manager->addLog(String("net"), registered);
    manager->addLog(String(""), registered);
    log = nullptr;
    manager->removeLog(String("net"), registered);
    // One registration is gone and the other keeps the log alive, so each must have taken its own
    // reference.
    EXPECT_EQ(destroyed, 0);
    manager->logError(String("net"), String("x"));
    EXPECT_EQ(takeJournal(), (Journal{L"counted 3 net: x"}));
    manager->removeLog(String(""), registered);
    EXPECT_EQ(destroyed, 1);

    log = make<CCountedLog>(&journal, &destroyed);
    manager->addLog(String("net"), log.get());
    manager->addLog(String(""), log.get());
    log = nullptr;
    // Destroying the manager must release both registrations. The counter was already 1 from the
    // first log, so one more destruction makes 2.
    manager = nullptr;
    EXPECT_EQ(destroyed, 2);
}

TEST_F(CLogManagerTest, AThrowingLogEndsTheCallAndTheLogsAfterItMissTheLine) {
    add(L"A", L"net");
    P<CRecordingLog> failing = add(L"B", L"net");
    add(L"X", L"");
    // The hook runs after the line has been recorded, which is why B's entry is in the journal
    // although B throws.
    failing->onLine = [] { throw CError(String("log broke")); };
    // The exception travels through the manager to the caller. X stands behind B and never sees
    // this line.
    EXPECT_THROW(manager->logError(String("net"), String("x")), CException);
    EXPECT_EQ(takeJournal(), (Journal{L"A 3 net: x", L"B 3 net: x"}));

    // The mutex was released: another thread gets its line through.
    std::thread other([&] { manager->logError(String("disk"), String("y")); });
    // A second thread is needed because a lock that its owner may take again would let this thread
    // through even if it were still held. In that case this join would never return.
    other.join();
    EXPECT_EQ(takeJournal(), (Journal{L"X 3 disk: y"}));
}

TEST_F(CLogManagerTest, LogsChangingTheListsWhileTheyReceiveALineTakeEffectFromTheNextLine) {
    P<CRecordingLog> a = add(L"A", L"net");
    P<CRecordingLog> b = add(L"B", L"net");
    P<CRecordingLog> x = add(L"X", L"");
    P<CRecordingLog> late = make<CRecordingLog>(L"late", &journal);
    // On the first line, A removes itself, B and X, and adds a log.
    bool changed = false;
    a->onLine = [&] {
        if (changed)
            return;
        changed = true;
        // These calls come from inside logError on the same thread, so the manager must accept
        // them without blocking on its own lock.
        manager->removeLog(String("net"), a.get());
        manager->removeLog(String("net"), b.get());
        manager->removeLog(String(""), x.get());
        manager->addLog(String("net"), late.get());
    };
    // B and X are already unlinked when their turn comes and still get this line, because the
    // receivers are settled before the first log is called. The new log has to wait for the next
    // line.
    manager->logError(String("net"), String("first"));
    manager->logError(String("net"), String("second"));
    EXPECT_EQ(takeJournal(), (Journal{L"A 3 net: first", L"B 3 net: first", L"X 3 net: first",
                                      L"late 3 net: second"}));
}

TEST_F(CLogManagerTest, EachLineReachesEveryLogBeforeAnotherThreadsLine) {
    add(L"A", L"net");
    add(L"B", L"");
    const int threads = 8;
    const int lines = 200;
    // Holds the writers back until all of them exist, so that they really compete. One set() must
    // let all eight through.
    P<ISignal> start = createSignal();
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, which are joined below.
        writers.emplace_back([&, t] {
            start->wait(-1);
            for (int i = 0; i < lines; ++i)
                manager->logError(String("net"), String::fromWChar(std::to_wstring(t * lines + i).c_str()));
        });
    }
    start->set();
    for (std::thread& writer : writers)
        writer.join();
    // Two logs times 8 threads times 200 lines makes 3200 entries. Stopping here on a wrong count
    // keeps the loop below, which reads in pairs, inside the journal.
    ASSERT_EQ(journal.size(), size_t(2 * threads * lines));
    for (size_t i = 0; i < journal.size(); i += 2) {
        ASSERT_EQ(journal[i].substr(0, 2), L"A ") << i;
        // Each text is unique, since t * 200 + i never repeats. An equal text right behind A's
        // entry therefore has to be the same line, with no other thread's line in between.
        ASSERT_EQ(journal[i + 1], L"B" + journal[i].substr(1)) << i;
    }
}

TEST_F(CLogManagerTest, GlobalManagerComesBackEmptyWithMinimumInfoAfterCleanup) {
    // This reference keeps the old manager, its log and its debug level alive across the cleanup,
    // so the later checks show that a different manager is handed out.
    P<ILogManager> before = getGlobalInstance<ILogManager>();
    P<CRecordingLog> log = make<CRecordingLog>(L"A", &journal);
    before->addLog(String(""), log.get());
    before->setMinLogLevel(ILog::kDebug);
    CGlobalObjFactory::getFactory().cleanup();

    P<ILogManager> after = getGlobalInstance<ILogManager>();
    EXPECT_EQ(after->getMinLogLevel(), ILog::kInfo);
    after->logError(String("net"), String("x"));
    // The error is above the minimum, so the journal stays empty only because the new manager did
    // not take over the old one's log.
    EXPECT_TRUE(journal.empty());
}
