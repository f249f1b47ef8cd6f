// The system hub's structure and work loop, driven on the test's own thread,
// which owns the hub's hidden window and pumps its messages.
#include "kivo/win32/CSystem.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CNoSuchObjectError.h"
#include "kivo/COutOfmemoryException.h"
#include "kivo/CObject.h"
#include "kivo/Cast.h"
#include "kivo/IAction.h"
#include "kivo/IEnum.h"
#include "kivo/ISignalFactory.h"
#include "kivo/IURI.h"
#include "kivo/IWorkLoopListener.h"
#include "kivo/TestText.h"
#include "kivo/win32/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using kivo::test::pumpUntil;
using kivo::test::pumpWaitingMessages;
using kivo::test::wideText;
using kivo::win32::CSystem;
using kivo::win32::CWindowTimer;

namespace {

// Wraps a function as an action for the hub's queue. The tests capture locals by reference, so an
// action has to run before the test that posted it ends.
class CLambdaAction : public CObject, public virtual IAction {
public:
    explicit CLambdaAction(std::function<void()> body) : m_body(std::move(body)) {}
    void execute() override { m_body(); }

private:
    std::function<void()> m_body;
};

P<IAction> action(std::function<void()> body) {
    return make<CLambdaAction>(std::move(body));
}

// A worker that counts its cycles and can be told to fail. Its fields are public so that a test
// can change them between cycles.
class CProbeWorker : public CObject, public virtual IWorker {
public:
    explicit CProbeWorker(int32_t interval) : interval(interval) {}
    void work() override {
        // Counted before the throw, so failing cycles are seen as well.
        ++cycles;
        if (fail)
            throw CError(String("worker broke"));
    }
    int64_t getLastWorkTime() override { return 0; }
    int32_t getInterval() override { return interval; }
    // The managers are not remembered, so a changed interval reaches the hub only when the test
    // calls workerChanged.
    void addManager(IWorkerManager*) override {}
    bool removeManager(IWorkerManager*) override { return true; }

    int32_t interval;
    int cycles = 0;
    bool fail = false;
};

class CIdleListener : public CObject, public virtual IWorkLoopListener {
public:
    explicit CIdleListener(std::function<void(int)> onIdleCall) : m_onIdle(std::move(onIdleCall)) {}
    // Passes the number of the call, starting at 1, so the test can act differently each time.
    void onIdle() override { m_onIdle(++calls); }
    int calls = 0;

private:
    std::function<void(int)> m_onIdle;
};

// Counts callback runs, and also serves as an arbitrary object to register in the sub system test.
class CIdleCounter : public CObject {
public:
    void run() { ++runs; }
    int runs = 0;
};

// Wakes the calling thread's wait if nothing else has after ten seconds, so
// that a loop the library fails to wake ends the test with a failure instead
// of hanging it.
class CWakeGuard {
public:
    // Takes the id of the constructing thread, so the guard must be made on the thread that will
    // block. The watcher starts in the body, when the signal and the id it reads are set.
    CWakeGuard() : m_done(createSignal()), m_thread(GetCurrentThreadId()) {
        m_watcher = std::thread([this] {
            if (!m_done->wait(10000)) {
                // Set before the message is posted, so the woken thread finds the flag already
                // true.
                rescued = true;
                // WM_NULL asks for nothing and merely ends a wait for messages.
                PostThreadMessageW(m_thread, WM_NULL, 0, 0);
            }
        });
    }
    ~CWakeGuard() {
        // The signal must come before the join, which would otherwise last until the ten seconds
        // are over.
        m_done->set();
        m_watcher.join();
    }
    // Written by the watcher and read by the test's thread, hence atomic.
    std::atomic<bool> rescued{false};

private:
    P<ISignal> m_done;
    DWORD m_thread;
    std::thread m_watcher;
};

// Each test gets a new hub owned by the test's thread, with nothing queued.
class CSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGlobalObjFactory::getFactory().cleanup();
        // Clears what earlier hubs left in the thread's queue before the new hub is made.
        pumpWaitingMessages();
        hub = checkedCast<CSystem>(getGlobalInstance<ISystem>().get());
    }
    void TearDown() override {
        hub = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
        pumpWaitingMessages();
    }

    // Keeps the window but stops the ticks, so that only the test wakes a loop.
    void silenceTimer() {
        hub->getWorkLoopTimer()->stop();
        // A tick queued before the stop may still be waiting. Dispatching it here keeps it out of
        // the cycles the test counts.
        pumpWaitingMessages();
    }

    // The interval the timer really runs at, which can lag behind the one computed from the
    // workers.
    int32_t period() { return hub->getWorkLoopTimer()->getInterval(); }

    P<CSystem> hub;
};

} // namespace

TEST_F(CSystemTest, TimerTicksAtTheWorkersIntervalWithinItsBounds) {
    EXPECT_TRUE(hub->getWorkLoopTimer()->isRunning());
    // Without workers the timer ticks every 100 ms.
    EXPECT_EQ(100, period());

    P<CProbeWorker> worker = make<CProbeWorker>(50);
    // The check that follows names CWorkerManager explicitly, because the hub's own getInterval
    // reports 0.
    hub->addWorker(worker);
    // Adding recomputes the interval but does not retime.
    EXPECT_EQ(50, static_cast<CWorkerManager*>(hub.get())->CWorkerManager::getInterval());
    EXPECT_EQ(100, period());
    hub->workerChanged(worker);
    EXPECT_EQ(50, period());

    worker->interval = 5;
    hub->workerChanged(worker);
    // The requested 5 ms is raised to the lower bound of 20.
    EXPECT_EQ(20, period());

    hub->removeWorker(worker);
    // Null makes the hub retime without pointing to a particular worker. With none left, it goes
    // back to 100.
    hub->workerChanged(nullptr);
    EXPECT_EQ(100, period());
    EXPECT_TRUE(hub->getWorkLoopTimer()->isRunning());
}

TEST_F(CSystemTest, AsAWorkerTheHubReportsNoPeriodOfItsOwn) {
    P<CProbeWorker> worker = make<CProbeWorker>(40);
    hub->addWorker(worker);
    // The hub is a worker itself, and the 40 ms of the worker it manages must not show up as its
    // own period.
    EXPECT_EQ(0, hub->getInterval());
    EXPECT_EQ(0, hub->getLastWorkTime());
    hub->removeWorker(worker);
}

TEST_F(CSystemTest, RunningTimerTicksTheRegisteredWorkers) {
    P<CProbeWorker> worker = make<CProbeWorker>(20);
    hub->addWorker(worker);
    // Adding alone leaves the timer at 100 ms. This call brings it down to 20.
    hub->workerChanged(worker);
    // The ticks are messages to the test's thread, so they arrive only while it pumps. Two cycles
    // show that the timer repeats.
    EXPECT_TRUE(pumpUntil([&] { return worker->cycles >= 2; }));
    hub->removeWorker(worker);
}

TEST_F(CSystemTest, ActionsRunInPostingOrderAndThoseTheyPostRunInTheSameCycle) {
    silenceTimer();
    std::vector<std::string> ran;
    hub->postAction(action([&] { ran.push_back("first"); }));
    hub->postAction(action([&] {
        ran.push_back("second");
        // Posted while the hub is running its queue, so posting from inside an action must neither
        // block nor wait for the next cycle.
        hub->postAction(action([&] { ran.push_back("posted by second"); }));
    }));
    hub->work();
    EXPECT_EQ((std::vector<std::string>{"first", "second", "posted by second"}), ran);
    ran.clear();
    // Nothing is left over, which shows that each action is taken from the queue as it runs.
    hub->work();
    EXPECT_TRUE(ran.empty());
}

TEST_F(CSystemTest, IdleCallbacksRunOnlyAfterACycleThatDidSomething) {
    silenceTimer();
    P<CIdleCounter> counter = make<CIdleCounter>();
    hub->getWorkLoopCallbacks().add(TMemberCallback(counter.get(), &CIdleCounter::run, true));

    // A cycle with neither an action nor a message must not count as work.
    hub->work();
    EXPECT_EQ(0, counter->runs);
    hub->postAction(action([] {}));
    hub->work();
    EXPECT_EQ(1, counter->runs);
    // A message for the hidden window counts as activity just as an action does, and work takes it
    // from the queue itself.
    PostMessageW(hub->getWorkLoopTimer()->getWindow(), WM_USER + 5, 0, 0);
    hub->work();
    EXPECT_EQ(2, counter->runs);
}

TEST_F(CSystemTest, CyclePumpsTheWholeQueueOfTheThread) {
    silenceTimer();
    P<CProbeWorker> worker = make<CProbeWorker>(0);
    hub->addWorker(worker);
    // A tick queued for the hub's timer runs a cycle when it is dispatched.
    P<CWindowTimer> timer = hub->getWorkLoopTimer();
    timer->start();
    // Posts the tick by hand, so the test need not wait for the real timer.
    timer->postMessage(WM_TIMER, CWindowTimer::kTimerId, 0);
    timer->stop();
    timer->start();
    timer->postMessage(WM_TIMER, CWindowTimer::kTimerId, 0);
    // The cycle run by the first tick may take the second from the queue itself, so as few as one
    // message may be seen here. Real ticks can add to the count, hence only lower bounds.
    EXPECT_GE(pumpWaitingMessages(), 1);
    EXPECT_GE(worker->cycles, 1);
    timer->stop();
    hub->removeWorker(worker);
}

TEST_F(CSystemTest, FailingWorkerLeavesTheMutexFree) {
    P<CProbeWorker> worker = make<CProbeWorker>(20);
    worker->fail = true;
    hub->addWorker(worker);
    hub->workerChanged(worker);
    // An error thrown during a timer tick does not reach the pump, and the timer keeps ticking.
    EXPECT_TRUE(pumpUntil([&] { return worker->cycles >= 2; }));
    // Called directly, the same cycle passes the error on to its caller.
    EXPECT_THROW(hub->work(), CError);

    // Another thread can still take the hub's mutex.
    std::atomic<bool> posted(false);
    // If the mutex were still held, postAction would block here and the join below would never
    // return.
    std::thread other([&] {
        hub->postAction(action([] {}));
        posted = true;
    });
    other.join();
    EXPECT_TRUE(posted);
    worker->fail = false;
    hub->removeWorker(worker);
}

TEST_F(CSystemTest, QuitFromAnotherThreadWakesTheBlockingLoop) {
    silenceTimer();
    // Made before the loop blocks, on the thread that is going to wait.
    CWakeGuard guard;
    std::thread quitter([&] {
        // Gives the loop time to enter its wait, so that quitting has to wake it and not just be
        // noticed on entry.
        Sleep(50);
        hub->quitMessageLoop();
    });
    hub->runMessageLoop();
    quitter.join();
    // A true value would mean that the loop slept until the guard's message came.
    EXPECT_FALSE(guard.rescued);
    EXPECT_TRUE(hub->isQuitRequested());
}

// The single step waits without holding the hub's mutex, so another thread
// can post and quit meanwhile, and its wake-up ends the wait.
TEST_F(CSystemTest, SingleStepWaitLetsOtherThreadsPostAndQuit) {
    silenceTimer();
    CWakeGuard guard;
    P<ISignal> done = createSignal();
    std::atomic<bool> posted(false);
    std::thread other([&] {
        Sleep(50);
        // Would block if the waiting step held the mutex, and neither the quit nor the signal
        // would follow.
        hub->postAction(action([] {}));
        posted = true;
        hub->quitMessageLoop();
        done->set();
    });
    hub->processNextMessage();
    // The step can return before the other thread has finished, so its signal is awaited before
    // the results are read.
    EXPECT_TRUE(done->wait(10000));
    other.join();
    EXPECT_FALSE(guard.rescued);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(hub->isQuitRequested());
}

TEST_F(CSystemTest, WorkLoopListenerHearsEachTimeTheQueueRunsEmpty) {
    silenceTimer();
    HWND window = hub->getWorkLoopTimer()->getWindow();
    // The first call posts a message, so the queue fills and runs empty once more. The second call
    // quits, which makes exactly two.
    P<CIdleListener> listener = make<CIdleListener>([&](int call) {
        if (call == 1)
            PostMessageW(window, WM_USER + 9, 0, 0);
        else
            hub->quitMessageLoop();
    });
    hub->addWorkLoopListener(listener);
    hub->runMessageLoop();
    EXPECT_EQ(2, listener->calls);
    EXPECT_TRUE(hub->removeWorkLoopListener(listener));
    // The listener is gone after the first removal, and the result says so.
    EXPECT_FALSE(hub->removeWorkLoopListener(listener));
}

TEST_F(CSystemTest, QuitMessageEndsTheLoopForGood) {
    // Puts WM_QUIT in the queue before the loop starts. The loop has to treat it like a call of
    // quitMessageLoop.
    PostQuitMessage(0);
    hub->runMessageLoop();
    EXPECT_TRUE(hub->isQuitRequested());
    // Returns at once from now on.
    hub->runMessageLoop();
    // The first loop used up the WM_QUIT, so it was the remembered request that ended the second.
    EXPECT_TRUE(hub->isQuitRequested());
}

TEST_F(CSystemTest, DisabledWorkLoopHasNoWindowAndQuitPostsNothing) {
    hub->setWorkLoopTimerEnabled(false);
    EXPECT_FALSE(hub->getWorkLoopTimer());
    // Empties the queue first, so that anything found below could only come from the quit.
    pumpWaitingMessages();
    hub->quitMessageLoop();
    EXPECT_TRUE(hub->isQuitRequested());
    MSG message;
    // Without a window there is nothing to wake, and the request is kept as a flag only.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));

    // Registered while no timer exists. Enabling the work loop again must pick up the 60 ms
    // without a further workerChanged.
    P<CProbeWorker> worker = make<CProbeWorker>(60);
    hub->addWorker(worker);
    hub->workerChanged(worker);
    hub->setWorkLoopTimerEnabled(true);
    ASSERT_TRUE(hub->getWorkLoopTimer());
    EXPECT_TRUE(hub->getWorkLoopTimer()->isRunning());
    EXPECT_EQ(60, period());
    hub->removeWorker(worker);
}

TEST_F(CSystemTest, KeepsTheExitCodeAndNamesItsExecutableAndLineSeparator) {
    EXPECT_EQ(0, hub->getExitCode());
    hub->setExitCode(3);
    EXPECT_EQ(3, hub->getExitCode());
    EXPECT_EQ(L"\r\n", wideText(hub->getLineSeparator()));

    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    P<IURI> executable = hub->getMainExecutableFile();
    ASSERT_TRUE(executable);
    EXPECT_EQ(L"file", wideText(executable->getScheme()));
    EXPECT_EQ(std::wstring(path), wideText(hub->uriToNativePath(executable.get(), false)));
    // Going from path to URI and back must return the path unchanged.
    EXPECT_EQ(std::wstring(path), wideText(hub->uriToNativePath(hub->nativePathToUri(String(path)).get(), false)));
    // A null URI is allowed and gives a null String.
    EXPECT_TRUE(hub->uriToNativePath(nullptr, true)->isNull());
}

TEST_F(CSystemTest, ExecutionStateFlagsMapToTheSystemStates) {
    hub->SetThreadExecutionState(2 | 4);
    // The Windows call returns the previous state, so it reads back what the hub has set and at
    // the same time clears it for the next case. The hub's flag numbers differ from the system's:
    // 2 | 4 must arrive as ES_CONTINUOUS | ES_DISPLAY_REQUIRED.
    EXPECT_EQ(static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED), ::SetThreadExecutionState(ES_CONTINUOUS));
    hub->SetThreadExecutionState(2 | 8 | 1);
    EXPECT_EQ(static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), ::SetThreadExecutionState(ES_CONTINUOUS));
    ::SetThreadExecutionState(ES_CONTINUOUS);
}

TEST_F(CSystemTest, FindsSubSystemsByTypeWithoutRegardToCase) {
    P<CIdleCounter> a = make<CIdleCounter>(), b = make<CIdleCounter>();
    // getSubSystem throws for an unknown type, while findSubSystem below answers the same question
    // with null.
    try {
        hub->getSubSystem(String("Audio"));
        // Reached only if nothing was thrown.
        ADD_FAILURE() << "no error";
    } catch (const CNoSuchObjectError& error) {
        EXPECT_EQ(L"No sub system of type Audio was found.", wideText(error.getMessage()));
        EXPECT_EQ(L"Error", wideText(error.getType()));
    }
    EXPECT_FALSE(hub->findSubSystem(String("Audio")));

    hub->addSubSystem(String("Audio"), a);
    hub->addSubSystem(String("Audio"), b);
    // b is now registered under two types, so two objects make three registrations.
    hub->addSubSystem(String("Video"), b);
    // Of several objects under one type, the one added first is returned, and the enumeration
    // below keeps that order.
    EXPECT_EQ(a.get(), hub->getSubSystem(String("Audio")).get());
    EXPECT_EQ(a.get(), hub->findSubSystem(String("audio")).get());
    P<IEnum> audio = hub->getSubSystems(String("Audio"));
    EXPECT_EQ(a.get(), audio->nextMutable().get());
    EXPECT_EQ(b.get(), audio->nextMutable().get());
    EXPECT_FALSE(audio->hasMore());
    EXPECT_EQ(b.get(), hub->getSubSystem(String("VIDEO")).get());

    int all = 0;
    // A null type matches every registration, so b is counted twice.
    for (P<IEnum> every = hub->getSubSystems(String(nullptr)); every->hasMore(); every->next())
        ++all;
    EXPECT_EQ(3, all);

    // Type and object must both match. The repeat fails because the entry is gone, and the Video
    // attempt fails because b is registered there, not a.
    EXPECT_TRUE(hub->removeSubSystem(String("Audio"), a));
    EXPECT_FALSE(hub->removeSubSystem(String("Audio"), a));
    EXPECT_FALSE(hub->removeSubSystem(String("Video"), a));
    // With a null type, b is removed from Audio and Video at once, which the empty search below
    // confirms.
    EXPECT_TRUE(hub->removeSubSystem(String(nullptr), b));
    EXPECT_FALSE(hub->findSubSystem(String(nullptr)));
}

TEST(CSystemErrorsTest, NoSuchObjectAndOutOfMemoryTexts) {
    // A null message is replaced by the default text of the error class.
    EXPECT_EQ(L"No such object.", wideText(CNoSuchObjectError(String(nullptr)).getMessage()));
    EXPECT_EQ(L"", wideText(CNoSuchObjectError(String("")).getMessage()));
    COutOfmemoryException outOfMemory(String(nullptr));
    EXPECT_EQ(L"Unspecified error", wideText(outOfMemory.getMessage()));
    // Has a type name of its own, unlike the no-such-object error, which reports plain "Error".
    EXPECT_EQ(L"OutOfMemory", wideText(outOfMemory.getType()));
    EXPECT_EQ(L"no room", wideText(COutOfmemoryException(String("no room")).getMessage()));
}
