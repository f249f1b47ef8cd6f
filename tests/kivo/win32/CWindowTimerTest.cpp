/*
 * Drives a window timer mostly by hand: tests post or send WM_TIMER to the timer's window and pump
 * the thread's queue, while a very long interval keeps real ticks away. A tick travels from the
 * window to the tick listeners, and messages other than WM_TIMER go to the message listeners; two
 * counting listeners record what arrives. The fixture creates a fresh timer for each of its tests
 * and takes its listeners out again afterwards. The last tests leave the fixture or add threads to
 * check how listeners are kept alive, removed and passed over while ticks are being delivered.
 */
#include "kivo/win32/CWindowTimer.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CObject.h"
#include "kivo/win32/MessagePump.h"
#include "kivo/win32/MortalListeners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kivo;
using kivo::test::hasTimerMessage;
using kivo::test::pumpUntil;
using kivo::test::pumpWaitingMessages;
using kivo::win32::CMessageWindow;
using kivo::win32::CWindowTimer;

namespace {

// Long enough that the system's own ticks never come during a test.
const int32_t kQuietInterval = 600000;

class CTickCounter : public CObject, public virtual CWindowTimer::ITimerListener {
public:
    void onTimer(CWindowTimer* timer) override {
        // A plain int is enough, because ticks are delivered on the thread that owns the window,
        // which is also the one reading the count.
        ++ticks;
        lastTimer = timer;
    }
    int ticks = 0;
    CWindowTimer* lastTimer = nullptr;
};

class CMessageCounter : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    void onMessage(UINT message, WPARAM, LPARAM) override { messages.push_back(message); }
    std::vector<UINT> messages;
};

class CWindowTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Empties the queue first, so messages left over from an earlier test cannot be counted in
        // this one.
        pumpWaitingMessages();
        timer = CWindowTimer::create(nullptr);
        timer->addListener(ticks.get());
        timer->addListener(messages.get());
    }
    // Both listeners leave the timer before the fixture gives up its references to them.
    void TearDown() override {
        timer->removeListener(static_cast<CWindowTimer::ITimerListener*>(ticks.get()));
        timer->removeListener(static_cast<CMessageWindow::IMessageListener*>(messages.get()));
    }

    // Each call queues separate messages, and nothing is delivered before the test pumps. Another
    // id makes the message look like the tick of a foreign timer.
    void postTicks(int count, WPARAM id = CWindowTimer::kTimerId) {
        for (int i = 0; i < count; ++i)
            timer->postMessage(WM_TIMER, id, 0);
    }

    P<CTickCounter> ticks = make<CTickCounter>();
    P<CMessageCounter> messages = make<CMessageCounter>();
    P<CWindowTimer> timer;
};

} // namespace

TEST_F(CWindowTimerTest, PiledUpTicksCollapseIntoOne) {
    timer->setInterval(kQuietInterval);
    timer->start();
    // Handling the first of the three ticks removes the other two from the queue, so the count is
    // 1 and no timer message remains.
    postTicks(3);
    pumpWaitingMessages();
    EXPECT_EQ(1, ticks->ticks);
    EXPECT_EQ(timer.get(), ticks->lastTimer);
    EXPECT_FALSE(hasTimerMessage(timer->getWindow()));
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(CWindowTimerTest, TickOfAnotherTimerIdReachesNoListener) {
    timer->setInterval(kQuietInterval);
    timer->start();
    postTicks(1, 99);
    pumpWaitingMessages();
    EXPECT_EQ(0, ticks->ticks);
    // A foreign tick is swallowed and not passed on as an ordinary message either.
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(CWindowTimerTest, StoppedTimerDropsTheTicksAlreadyQueued) {
    timer->setInterval(kQuietInterval);
    timer->start();
    postTicks(2);
    // Stopping must also clear the queue; otherwise the two ticks posted above would still be
    // delivered at the next pump.
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(hasTimerMessage(timer->getWindow()));
    pumpWaitingMessages();
    EXPECT_EQ(0, ticks->ticks);

    // A stopped timer ignores ticks that arrive anyway.
    postTicks(1);
    pumpWaitingMessages();
    EXPECT_EQ(0, ticks->ticks);
}

TEST_F(CWindowTimerTest, NewIntervalRestartsOnlyARunningTimer) {
    timer->setInterval(kQuietInterval);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(kQuietInterval, timer->getInterval());

    timer->start();
    postTicks(2);
    // Setting the interval of a running timer restarts it, and the two ticks queued under the old
    // interval are dropped with it.
    timer->setInterval(kQuietInterval + 250);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(kQuietInterval + 250, timer->getInterval());
    EXPECT_FALSE(hasTimerMessage(timer->getWindow()));

    // Zero is the lowest interval accepted, even while the timer runs; -1 is refused.
    timer->setInterval(0);
    EXPECT_EQ(0, timer->getInterval());
    timer->stop();
}

TEST_F(CWindowTimerTest, NegativeIntervalIsRefusedAndChangesNothing) {
    timer->setInterval(kQuietInterval);
    timer->start();
    try {
        // The value is checked before anything is changed, so the old interval and the running
        // state survive the error.
        timer->setInterval(-1);
        ADD_FAILURE() << "no error";
    } catch (const CInvalidArgError& error) {
        EXPECT_NE(std::wstring::npos,
                  std::wstring(static_cast<const wchar_t*>(String::toWChar(error.getMessage())->getData()))
                      .find(L"window timer intervals have to be >=0"));
    }
    EXPECT_EQ(kQuietInterval, timer->getInterval());
    EXPECT_TRUE(timer->isRunning());
}

TEST_F(CWindowTimerTest, OtherMessagesReachTheMessageListeners) {
    timer->postMessage(WM_USER + 3, 0, 0);
    pumpWaitingMessages();
    EXPECT_EQ((std::vector<UINT>{WM_USER + 3}), messages->messages);
}

TEST_F(CWindowTimerTest, RunningTimerTicksWhileTheThreadPumps) {
    timer->setInterval(20);
    timer->start();
    // Real ticks this time: they arrive only while the thread pumps, so a plain sleep would count
    // none.
    EXPECT_TRUE(pumpUntil([&] { return ticks->ticks >= 2; }));
    timer->stop();
}

TEST_F(CWindowTimerTest, ListenersComingAndGoingOnOtherThreadsLeaveEveryTickToTheOthers) {
    timer->setInterval(kQuietInterval);
    timer->start();
    std::atomic<bool> done(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads keep changing the listener list while the main thread delivers ticks, so
        // the list is altered in the middle of deliveries.
        threads.emplace_back([this, &done] {
            while (!done) {
                P<CTickCounter> passing = make<CTickCounter>();
                timer->addOwnedListener(passing.get());
                SwitchToThread();
                timer->removeListener(static_cast<CWindowTimer::ITimerListener*>(passing.get()));
            }
        });
    }
    const int sent = 20000;
    // Sending to a window of the same thread calls its procedure directly and queues nothing, so
    // no ticks can collapse: 20000 sent must be 20000 counted.
    for (int i = 0; i < sent; ++i)
        SendMessageW(timer->getWindow(), WM_TIMER, CWindowTimer::kTimerId, 0);
    // Set before the joins, because the threads loop until they see it.
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    timer->stop();
    EXPECT_EQ(sent, ticks->ticks);
}

TEST(CWindowTimer, OwnedListenerIsKeptAliveByTheTimer) {
    P<CWindowTimer> timer = CWindowTimer::create(nullptr);
    P<CTickCounter> owned = make<CTickCounter>();
    CTickCounter* seen = owned.get();
    timer->addOwnedListener(owned.get());
    // From here on the timer's own reference keeps the listener alive, and the raw pointer is
    // valid only until the removal at the end.
    owned = nullptr;
    timer->setInterval(kQuietInterval);
    timer->start();
    timer->postMessage(WM_TIMER, CWindowTimer::kTimerId, 0);
    pumpWaitingMessages();
    EXPECT_EQ(1, seen->ticks);
    EXPECT_TRUE(timer->removeListener(static_cast<CWindowTimer::ITimerListener*>(seen)));
}

// Frail listeners whose last reference goes on another thread while the
// timer ticks are passed over as they die: none is called while it dies or
// after. Each round, 2,000 listeners die; every twentieth stays in the list
// while a whole tick goes by.
TEST(CWindowTimer, FrailListenersDyingOnAnotherThreadAreNeverCalledWhileTheyDieOrAfter) {
    using kivo::test::CMortalListener;
    P<CWindowTimer> timer = CWindowTimer::create(nullptr);
    timer->setInterval(kQuietInterval);
    timer->start();
    kivo::test::MortalRun run;
    for (int round = 0; round < 20; ++round) {
        // Twenty rounds of 2,000 make 40,000 listeners. The first function creates and registers
        // one listener, the second delivers a tick synchronously.
        kivo::test::runMortalRound<P<CMortalListener>>(
            2000, &run,
            [&](kivo::test::MortalRun* counted) {
                P<CMortalListener> listener = make<CMortalListener>(timer.get(), timer.get(), counted);
                timer->addListener(static_cast<CWindowTimer::ITimerListener*>(listener.get()));
                return listener;
            },
            [&] { SendMessageW(timer->getWindow(), WM_TIMER, CWindowTimer::kTimerId, 0); });
    }
    timer->stop();
    kivo::test::CMortality::freeGraveyard();
    EXPECT_EQ(run.whileDying.load(), 0) << "of " << run.calls.load() << " calls";
    EXPECT_EQ(run.afterDeath.load(), 0) << "of " << run.calls.load() << " calls";
    // Without any calls, the two zero counts above would prove nothing.
    EXPECT_GT(run.calls.load(), 0);
}
