/*
 * Turns the WM_TIMER messages of a message window into listener calls. A nonzero m_timerId marks
 * the running timer; handleMessage ignores ticks that do not match it. Starting, stopping and
 * ticking belong on the window's thread, since PeekMessageW sees only the calling thread's
 * messages, while the listener list has its own lock.
 */
#include "kivo/win32/CWindowTimer.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CLock.h"
#include "kivo/IStringLocalizer.h"

namespace kivo {
namespace win32 {

CWindowTimer::CWindowTimer(HWND parent, int32_t interval)
    : CMessageWindow(parent), m_interval(0), m_timerId(0) {
    if (interval != 0)
        setInterval(interval);
}

// Stops while the base class part still exists.
CWindowTimer::~CWindowTimer() {
    stop();
}

P<CWindowTimer> CWindowTimer::create(HWND parent) {
    return make<CWindowTimer>(parent, 0);
}

void CWindowTimer::setInterval(int32_t milliseconds) {
    if (milliseconds < 0)
        throw CInvalidArgError(localize(String("kivo.win32.CWindowTimer.IntervalGEZero"),
                                        String("window timer intervals have to be >=0")),
                               String(nullptr));
    m_interval = milliseconds;
    // A running timer is set anew, so its current period starts over.
    if (isRunning())
        start();
}

void CWindowTimer::start() {
    stop();
    m_timerId = SetTimer(m_window, kTimerId, static_cast<UINT>(m_interval), nullptr);
}

void CWindowTimer::stop() {
    if (m_timerId != 0) {
        KillTimer(m_window, m_timerId);
        m_timerId = 0;
    }
    // KillTimer leaves ticks already in the queue, so they are removed here; otherwise one could
    // arrive after a restart and pass as a new tick.
    drainTimerMessages();
}

void CWindowTimer::drainTimerMessages() {
    MSG message;
    while (PeekMessageW(&message, m_window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
}

void CWindowTimer::addListener(ITimerListener* listener) {
    CLock lock(m_timerListenerLock);
    m_timerListeners.add(listener);
}

void CWindowTimer::addOwnedListener(ITimerListener* listener) {
    CLock lock(m_timerListenerLock);
    m_timerListeners.addOwned(listener);
}

bool CWindowTimer::removeListener(ITimerListener* listener) {
    CLock lock(m_timerListenerLock);
    return m_timerListeners.remove(listener);
}

std::vector<P<CWindowTimer::ITimerListener>> CWindowTimer::timerListenersFromLast() const {
    CLock lock(m_timerListenerLock);
    return m_timerListeners.snapshotFromLast();
}

bool CWindowTimer::hasTimerListener(ITimerListener* listener) const {
    CLock lock(m_timerListenerLock);
    return m_timerListeners.contains(listener);
}

LRESULT CWindowTimer::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER)
        return CMessageWindow::handleMessage(message, wParam, lParam);
    if (m_timerId == 0 || wParam != m_timerId)
        return 0;
    // Ticks that piled up while the thread was busy collapse into this one.
    drainTimerMessages();
    // Walks a snapshot without holding the lock, so onTimer may add or remove listeners. The check
    // before each call skips one that an earlier listener has just removed.
    for (const P<ITimerListener>& listener : timerListenersFromLast()) {
        if (hasTimerListener(listener.get()))
            listener->onTimer(this);
    }
    return 0;
}

} // namespace win32
} // namespace kivo
