// Frail listeners that lose their last reference on another thread than the
// one that calls them, and take themselves out of their list as they die, as
// a host's listeners do. The memory of one that has died is kept aside and
// holds a corpse of the same class, so that a call that comes while the
// listener dies, or after, is counted instead of ending the process.
#pragma once

#include "kivo/CObject.h"
#include "kivo/win32/CWindowTimer.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace test {

// One run of dying listeners: what their calls found, and the dispatches of
// the thread that calls them, which some of the dying wait for.
struct MortalRun {
    std::atomic<int> calls{0};
    std::atomic<int> whileDying{0};
    std::atomic<int> afterDeath{0};

    std::atomic<int> made{0};
    std::atomic<int> dispatchesBegun{0};
    std::atomic<int> dispatchesEnded{0};
    DWORD dispatcher = GetCurrentThreadId();
};

// The life of one mortal listener, a member of it: whether it lives, dies
// or has died, and where its calls are counted.
class CMortality {
public:
    struct Corpse {};

    // Every one of this many listeners made dies slowly: it stays in its
    // list until a whole dispatch has begun and ended meanwhile.
    static const int kSlowDeathEvery = 20;

    explicit CMortality(MortalRun* run) : m_run(run), m_state(kAlive), m_slow(run->made++ % kSlowDeathEvery == 0) {}
    // The corpse counts where the listener that died last on this thread did.
    explicit CMortality(Corpse) : m_run(lastDeath()), m_state(kDead), m_slow(false) {}

    bool isCorpse() const { return m_state == kDead; }

    // At the start of the listener's destructor, before it takes itself out.
    void beginDying() {
        m_state = kDying;
        lastDeath() = m_run;
        if (m_slow && GetCurrentThreadId() != m_run->dispatcher) {
            const int begun = m_run->dispatchesBegun;
            const DWORD start = GetTickCount();
            while (m_run->dispatchesEnded <= begun && GetTickCount() - start < 10000)
                SwitchToThread();
        }
    }

    // In the listener's call: a call of a listener on its way out, or whose
    // count is gone, is counted apart.
    void noteCall(int32_t count) const {
        ++m_run->calls;
        if (m_state == kDead)
            ++m_run->afterDeath;
        else if (m_state == kDying || count <= 0)
            ++m_run->whileDying;
    }

    // The listener's operator delete: a corpse of the listener's class (made
    // from Corpse, adding itself nowhere and never dying again) takes the
    // memory, which is kept until freeGraveyard.
    template <class Listener>
    static void bury(void* memory) {
        Listener* corpse = new (memory) Listener(Corpse());
        std::lock_guard<std::mutex> lock(graveyardLock());
        graveyard().push_back([corpse] {
            corpse->~Listener();
            ::operator delete(static_cast<void*>(corpse));
        });
    }

    // Frees every corpse kept so far; no call may reach them any more.
    static void freeGraveyard() {
        std::vector<std::function<void()>> graves;
        {
            std::lock_guard<std::mutex> lock(graveyardLock());
            graves.swap(graveyard());
        }
        for (auto& grave : graves)
            grave();
    }

private:
    enum State { kAlive, kDying, kDead };

    static MortalRun*& lastDeath() {
        static thread_local MortalRun* run = nullptr;
        return run;
    }
    static std::mutex& graveyardLock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::function<void()>>& graveyard() {
        static std::vector<std::function<void()>> graves;
        return graves;
    }

    MortalRun* m_run;
    volatile State m_state;
    const bool m_slow;
};

// The part of a listener that hears a window's messages or a timer's ticks
// and takes the listener out as it dies: a base of its own beside the
// counted one, as listener classes share such a part, so that the
// listener's own part has gone when it dies. Its references go to the
// listener's count.
class CMortalListening : public virtual win32::CWindowTimer::ITimerListener,
                         public virtual win32::CMessageWindow::IMessageListener {
public:
    // Hears the ticks of timer, or the messages of window when timer is null.
    CMortalListening(win32::CMessageWindow* window, win32::CWindowTimer* timer, const CReferencable* counted,
                     MortalRun* run)
        : m_window(window), m_timer(timer), m_counted(counted), m_life(run) {}
    CMortalListening(const CReferencable* counted, CMortality::Corpse corpse)
        : m_window(nullptr), m_timer(nullptr), m_counted(counted), m_life(corpse) {}
    ~CMortalListening() override {
        if (m_life.isCorpse())
            return;
        m_life.beginDying();
        if (m_timer)
            m_timer->removeListener(static_cast<win32::CWindowTimer::ITimerListener*>(this));
        else
            m_window->removeListener(static_cast<win32::CMessageWindow::IMessageListener*>(this));
    }

    void onTimer(win32::CWindowTimer*) override { m_life.noteCall(m_counted->getReferenceCount()); }
    void onMessage(UINT, WPARAM, LPARAM) override { m_life.noteCall(m_counted->getReferenceCount()); }
    // A corpse's references change nothing: it never dies again.
    void addRef() const override {
        if (!m_life.isCorpse())
            m_counted->CReferencable::addRef();
    }
    void release() const override {
        if (!m_life.isCorpse())
            m_counted->CReferencable::release();
    }

private:
    win32::CMessageWindow* m_window;
    win32::CWindowTimer* m_timer;
    const CReferencable* m_counted;
    CMortality m_life;
};

// A listener of a window or a timer, held frail once the test adds it.
class CMortalListener : public CObject, public CMortalListening {
public:
    CMortalListener(win32::CMessageWindow* window, win32::CWindowTimer* timer, MortalRun* run)
        : CMortalListening(window, timer, this, run) {}
    explicit CMortalListener(CMortality::Corpse corpse) : CMortalListening(this, corpse) {}
    void addRef() const override { CMortalListening::addRef(); }
    void release() const override { CMortalListening::release(); }
    static void operator delete(void* memory) { CMortality::bury<CMortalListener>(memory); }

private:
    std::string m_name = "a part of its own, which goes first";
};

// One round: make(run) makes a listener that the list under test holds
// frail; another thread drops the last references one by one while this
// thread, the run's dispatcher, calls dispatch() again and again until all
// have gone.
template <class Made, class Make, class Dispatch>
void runMortalRound(int listeners, MortalRun* run, Make&& make, Dispatch&& dispatch) {
    std::vector<Made> living;
    living.reserve(static_cast<size_t>(listeners));
    for (int i = 0; i < listeners; ++i)
        living.push_back(make(run));
    auto dispatchOnce = [&] {
        ++run->dispatchesBegun;
        dispatch();
        ++run->dispatchesEnded;
    };
    std::atomic<bool> done(false);
    std::thread releaser([&] {
        for (Made& listener : living) {
            listener = nullptr;
            SwitchToThread();
        }
        done = true;
    });
    while (!done) {
        dispatchOnce();
        // A moment for the other thread to drop references while no call
        // holds them.
        SwitchToThread();
    }
    releaser.join();
    dispatchOnce();
}

} // namespace test
} // namespace kivo
