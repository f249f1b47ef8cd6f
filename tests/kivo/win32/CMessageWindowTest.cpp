/*
 * Exercises a hidden window that passes the messages it receives to its listeners, and checks call
 * order, removal, failing listeners and how the window ends. Posted messages wait in the thread's
 * queue until pumpWaitingMessages runs, while SendMessageW on the owning thread runs the window
 * procedure before it returns; each test picks the one it needs. The listener classes write to a
 * vector, flags or counters that the test body compares after the dispatch. The later tests
 * release objects or remove listeners on other threads and join those threads before they judge
 * the results.
 */
#include "kivo/win32/CMessageWindow.h"

#include "kivo/CError.h"
#include "kivo/CObject.h"
#include "kivo/win32/MessagePump.h"
#include "kivo/win32/MortalListeners.h"
#include "kivo/win32/ThreadWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using kivo::test::libraryWindowCount;
using kivo::test::pumpWaitingMessages;
using kivo::win32::CMessageWindow;

namespace {

// Lies in the range from WM_USER up, which Windows leaves to a window class for its own messages.
// The listeners ignore every other number, so messages the system sends on its own cannot upset
// the expected lists.
const UINT kProbeMessage = WM_USER + 7;

// Notes the probe messages it is told of, with its own name.
class CRecordingListener : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    // The vector is borrowed and may be shared by several listeners, so its order is the order of
    // calls across all of them. It has no lock: dispatch and the reading test must be on one
    // thread.
    CRecordingListener(std::string name, std::vector<std::string>* calls) : m_name(std::move(name)), m_calls(calls) {}

    void onMessage(UINT message, WPARAM wParam, LPARAM) override {
        if (message != kProbeMessage)
            return;
        // Noted before the removal and the throw below, so a call that removes a listener or fails
        // still shows. Listener "b" told of wParam 1 adds "b:1".
        m_calls->push_back(m_name + ":" + std::to_string(wParam));
        if (removeFrom) {
            // Runs while the window is still in the middle of telling its listeners. Clearing the
            // pointer afterwards limits the removal to one message.
            removeFrom->removeListener(removing ? removing : this);
            removeFrom = nullptr;
        }
        if (throwOnce) {
            // Cleared first, because nothing after the throw runs; otherwise the next message
            // would fail as well.
            throwOnce = false;
            throw CError(String("listener broke"));
        }
    }

    CMessageWindow* removeFrom = nullptr;
    // Removed instead of this listener, when set.
    CMessageWindow::IMessageListener* removing = nullptr;
    bool throwOnce = false;

private:
    std::string m_name;
    std::vector<std::string>* m_calls;
};

} // namespace

TEST(CMessageWindowTest, TwoWindowsEachTellTheirOwnListenersLastAddedFirst) {
    std::vector<std::string> calls;
    P<CMessageWindow> first = CMessageWindow::create();
    P<CMessageWindow> second = CMessageWindow::create();
    ASSERT_NE(nullptr, first->getWindow());
    ASSERT_NE(nullptr, second->getWindow());
    wchar_t className[64] = {};
    GetClassNameW(second->getWindow(), className, 64);
    EXPECT_EQ(std::wstring(L"kivo.win32.CMessageWindow.WindowClass"), className);
    EXPECT_FALSE(IsWindowVisible(first->getWindow()));

    P<CRecordingListener> a = make<CRecordingListener>("a", &calls);
    P<CRecordingListener> b = make<CRecordingListener>("b", &calls);
    P<CRecordingListener> c = make<CRecordingListener>("c", &calls);
    first->addListener(a);
    first->addListener(b);
    second->addListener(c);
    first->postMessage(kProbeMessage, 1, 0);
    second->postMessage(kProbeMessage, 2, 0);
    pumpWaitingMessages();
    // In the first window b was added after a and is told first. The wParam tells the two windows
    // apart: c hears 2 and never 1.
    EXPECT_EQ((std::vector<std::string>{"b:1", "a:1", "c:2"}), calls);

    EXPECT_TRUE(first->removeListener(b));
    // The first removal took b out, so there is nothing left to remove and the result is false.
    EXPECT_FALSE(first->removeListener(b));
    // Done while everything is alive: locals are destroyed in reverse order, so the test's
    // references to the listeners go before those to the windows.
    first->removeListener(a);
    second->removeListener(c);
}

TEST(CMessageWindowTest, ListenerRemovingItselfLetsTheLowerOnesHearTheMessage) {
    std::vector<std::string> calls;
    P<CMessageWindow> window = CMessageWindow::create();
    P<CRecordingListener> a = make<CRecordingListener>("a", &calls);
    P<CRecordingListener> b = make<CRecordingListener>("b", &calls);
    P<CRecordingListener> c = make<CRecordingListener>("c", &calls);
    window->addListener(a);
    window->addListener(b);
    window->addListener(c);
    c->removeFrom = window.get();
    window->postMessage(kProbeMessage, 1, 0);
    window->postMessage(kProbeMessage, 2, 0);
    pumpWaitingMessages();
    // Message 1 starts at c, which takes itself out, and must still go on to b and a. Message 2
    // then starts at b.
    EXPECT_EQ((std::vector<std::string>{"c:1", "b:1", "a:1", "b:2", "a:2"}), calls);
    window->removeListener(a);
    window->removeListener(b);
}

TEST(CMessageWindowTest, ListenerFailureStaysInsideTheWindowProcedure) {
    std::vector<std::string> calls;
    P<CMessageWindow> window = CMessageWindow::create();
    P<CRecordingListener> a = make<CRecordingListener>("a", &calls);
    P<CRecordingListener> b = make<CRecordingListener>("b", &calls);
    window->addListener(a);
    window->addListener(b);
    // b was added last and is told first, so its failure on message 1 comes before a has had its
    // turn.
    b->throwOnce = true;
    window->postMessage(kProbeMessage, 1, 0);
    window->postMessage(kProbeMessage, 2, 0);
    EXPECT_NO_THROW(pumpWaitingMessages());
    // The failure ends that message's notification only.
    EXPECT_EQ((std::vector<std::string>{"b:1", "b:2", "a:2"}), calls);
    window->removeListener(a);
    window->removeListener(b);
}

TEST(CMessageWindowTest, DestroyingTheObjectDestroysTheWindow) {
    P<CMessageWindow> window = CMessageWindow::create();
    // The handle is copied out because it has to be tested after the object is gone.
    HWND handle = window->getWindow();
    ASSERT_TRUE(IsWindow(handle));
    // Drops the only reference on the thread that created the window, so the window is gone by the
    // next line without any pumping.
    window = nullptr;
    EXPECT_FALSE(IsWindow(handle));
}

TEST(CMessageWindowTest, AListenerRemovingAnotherInItsCallGoesOnAndTheOtherHearsNothing) {
    std::vector<std::string> calls;
    P<CMessageWindow> window = CMessageWindow::create();
    std::vector<P<CRecordingListener>> listeners;
    for (const char* name : {"a", "b", "c"}) {
        listeners.push_back(make<CRecordingListener>(name, &calls));
        window->addListener(listeners.back());
    }
    // The order of calls is c, b, a. c takes out b, the very next in line, so the walk has to pass
    // over b and still reach a.
    listeners[2]->removeFrom = window.get();
    listeners[2]->removing = listeners[1].get();
    SendMessageW(window->getWindow(), kProbeMessage, 1, 0);
    EXPECT_EQ((std::vector<std::string>{"c:1", "a:1"}), calls);
    EXPECT_FALSE(window->removeListener(listeners[1]));
    // This includes b, which is already out; its removal just returns false again.
    for (const P<CRecordingListener>& listener : listeners)
        window->removeListener(listener);
}

TEST(CMessageWindowTest, AnObjectReleasedOnAnotherThreadLeavesItsWindowToTheWindowsOwnThread) {
    // Lets windows still waiting for their destruction go first, so that the count taken next does
    // not shrink later for reasons outside this test.
    pumpWaitingMessages();
    const int before = libraryWindowCount();
    std::vector<std::string> calls;
    P<CRecordingListener> a = make<CRecordingListener>("a", &calls);
    P<CMessageWindow> window = CMessageWindow::create();
    HWND handle = window->getWindow();
    window->addListener(a);
    // Windows lets only the creating thread destroy a window, so the release on this other thread
    // has to leave the handle behind. The join orders the write to the captured pointer before the
    // checks that follow.
    std::thread([&window] { window = nullptr; }).join();
    // Detached at once: what the window still receives reaches no listener.
    SendMessageW(handle, kProbeMessage, 1, 0);
    EXPECT_TRUE(IsWindow(handle));
    // The window still exists up to here; its own thread destroys it while handling its waiting
    // messages.
    pumpWaitingMessages();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(before, libraryWindowCount());

    // A thread that has ended took its window with it; its object goes quietly.
    std::thread([&window, &handle] {
        window = CMessageWindow::create();
        handle = window->getWindow();
    }).join();
    EXPECT_FALSE(IsWindow(handle));
    window = nullptr;
}

namespace {

// Holds the only reference to its window and drops it in its own call, as
// an owner whose last reference goes while its window dispatches.
class CWindowDropper : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    void onMessage(UINT message, WPARAM, LPARAM) override {
        if (message != kProbeMessage || !window)
            return;
        // Must be read before the reference goes, since the object may not be reached through the
        // pointer afterwards.
        HWND handle = window->getWindow();
        window = nullptr;
        // Taken inside the call, while the dispatch is still under way. Once the test has given up
        // its own reference, the line above released the last one, yet the window must still be
        // there.
        windowLivedThroughTheCall = IsWindow(handle) != FALSE;
    }

    P<CMessageWindow> window;
    bool windowLivedThroughTheCall = false;
};

} // namespace

TEST(CMessageWindowTest, AWindowWhoseLastReferenceGoesInItsOwnDispatchEndsTheDispatchFirst) {
    std::vector<std::string> calls;
    P<CRecordingListener> earlier = make<CRecordingListener>("earlier", &calls);
    P<CWindowDropper> dropper = make<CWindowDropper>();
    P<CMessageWindow> window = CMessageWindow::create();
    HWND handle = window->getWindow();
    window->addListener(earlier);
    window->addListener(dropper);
    // From here the dropper shares the window, and clearing the local pointer makes it the sole
    // owner. It was added last and so is told first, which puts the call of the earlier listener
    // after the release.
    dropper->window = window;
    window = nullptr;

    SendMessageW(handle, kProbeMessage, 1, 0);
    EXPECT_TRUE(dropper->windowLivedThroughTheCall);
    EXPECT_EQ((std::vector<std::string>{"earlier:1"}), calls);
    // No pumping is needed here: the window ends with the dispatch, before SendMessageW returns.
    EXPECT_FALSE(IsWindow(handle));
}

namespace {

// Calls the removal of itself on another thread while its own call runs on
// the window's thread, and notes whether that removal returned meanwhile.
class CRemovedInItsCall : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    explicit CRemovedInItsCall(CMessageWindow* window) : m_window(window) {}

    void onMessage(UINT message, WPARAM, LPARAM) override {
        // A started thread stays joinable until it is joined, so a second probe is ignored.
        // Assigning over a running std::thread would end the process.
        if (message != kProbeMessage || remover.joinable())
            return;
        remover = std::thread([this] {
            m_window->removeListener(this);
            removalReturned = true;
        });
        // Long enough for a removal that does not wait to have returned.
        Sleep(300);
        // Joining the thread here would hang, as the removal waits for this very call to end. So
        // the flag is sampled after a pause and the test joins later.
        returnedDuringTheCall = removalReturned.load();
    }

    std::thread remover;
    std::atomic<bool> removalReturned{false};
    bool returnedDuringTheCall = false;

private:
    CMessageWindow* m_window;
};

} // namespace

TEST(CMessageWindowTest, ARemovalOnAnotherThreadReturnsOnlyOnceTheListenersCallHasEnded) {
    P<CMessageWindow> window = CMessageWindow::create();
    P<CRemovedInItsCall> listener = make<CRemovedInItsCall>(window.get());
    window->addListener(listener);
    SendMessageW(window->getWindow(), kProbeMessage, 1, 0);
    ASSERT_TRUE(listener->remover.joinable());
    listener->remover.join();
    EXPECT_FALSE(listener->returnedDuringTheCall);
    EXPECT_TRUE(listener->removalReturned);
    // The other thread's removal has already taken the listener out.
    EXPECT_FALSE(window->removeListener(listener));
}

namespace {

// Global because each listener lives for only one pass of a thread's loop, while the totals have
// to outlast them all.
std::atomic<int> g_callsAfterRemoval(0);
std::atomic<int> g_calls(0);

// Counts a call that comes after its removal returned.
class CRemovalWatchingListener : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    void onMessage(UINT message, WPARAM, LPARAM) override {
        if (message != kProbeMessage)
            return;
        // The flag is set only after removeListener has returned, so a call that finds it true
        // came too late.
        if (removed)
            ++g_callsAfterRemoval;
        ++g_calls;
    }

    std::atomic<bool> removed{false};
};

} // namespace

TEST(CMessageWindowTest, ListenersAddedAndRemovedOnEightThreadsAreNeverCalledOnceTheirRemovalReturned) {
    g_callsAfterRemoval = 0;
    g_calls = 0;
    P<CMessageWindow> window = CMessageWindow::create();
    std::atomic<bool> done(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&window, &done] {
            while (!done) {
                P<CRemovalWatchingListener> listener = make<CRemovalWatchingListener>();
                window->addListener(listener);
                // Gives up the time slice, so that a dispatch has a chance to fall between adding
                // and removing.
                SwitchToThread();
                window->removeListener(listener);
                // Has to follow the removal: set any earlier, it would count calls that are still
                // allowed.
                listener->removed = true;
            }
        });
    }
    // The window belongs to this thread, so each send walks the listeners here while eight threads
    // change the list.
    for (int i = 0; i < 100000; ++i)
        SendMessageW(window->getWindow(), kProbeMessage, static_cast<WPARAM>(i), 0);
    // Must come before the joins, as the threads loop until they see it.
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, g_callsAfterRemoval.load());
    // Without a single call the zero above would prove nothing.
    EXPECT_GT(g_calls.load(), 0);
}

// Frail listeners whose last reference goes on another thread while the
// window dispatches are passed over as they die: none is called while it
// dies or after. Each round, 2,000 listeners die; every twentieth stays in
// the list while a whole message goes by.
TEST(CMessageWindowTest, FrailListenersDyingOnAnotherThreadAreNeverCalledWhileTheyDieOrAfter) {
    using kivo::test::CMortalListener;
    P<CMessageWindow> window = CMessageWindow::create();
    // One tally is handed to all 20 rounds, so the checks after the loop cover 40,000 listeners.
    kivo::test::MortalRun run;
    for (int round = 0; round < 20; ++round) {
        kivo::test::runMortalRound<P<CMortalListener>>(
            2000, &run,
            [&](kivo::test::MortalRun* counted) {
                P<CMortalListener> listener = make<CMortalListener>(window.get(), nullptr, counted);
                // Passed as a raw pointer; the returned reference is the one whose release the
                // round is about.
                window->addListener(listener.get());
                return listener;
            },
            [&] { SendMessageW(window->getWindow(), kProbeMessage, 0, 0); });
    }
    kivo::test::CMortality::freeGraveyard();
    EXPECT_EQ(run.whileDying.load(), 0) << "of " << run.calls.load() << " calls";
    EXPECT_EQ(run.afterDeath.load(), 0) << "of " << run.calls.load() << " calls";
    EXPECT_GT(run.calls.load(), 0);
}
