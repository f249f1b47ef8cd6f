// A message window that runs a Windows timer on itself and tells its timer
// listeners once per tick, however many tick messages piled up meanwhile.
// WM_TIMER messages never reach its message listeners.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/win32/CMessageWindow.h"

#include <cstdint>
#include <vector>

namespace kivo {
namespace win32 {

class CWindowTimer : public CMessageWindow {
public:
    class ITimerListener : public virtual IBase {
    public:
        virtual void onTimer(CWindowTimer* timer) = 0;
    };

    // The timer identifier given to SetTimer.
    static const UINT_PTR kTimerId = 17;

    // Stopped; a non-zero interval is set, not started.
    CWindowTimer(HWND parent, int32_t interval);
    ~CWindowTimer() override;

    // A stopped timer with interval 0.
    static P<CWindowTimer> create(HWND parent);

    // A negative period raises CInvalidArgError and changes nothing; a
    // running timer restarts with the new period.
    void setInterval(int32_t milliseconds);
    int32_t getInterval() const { return m_interval; }

    void start();
    // Also drops the tick messages already queued for the window.
    void stop();
    bool isRunning() const { return m_timerId != 0; }

    // From any thread. A tick passes over a listener removed meanwhile, but
    // a removal does not wait for a call already under way: the listeners
    // take locks of their own that their removers may hold.
    void addListener(ITimerListener* listener);
    void addOwnedListener(ITimerListener* listener);
    bool removeListener(ITimerListener* listener);
    using CMessageWindow::addListener;
    using CMessageWindow::removeListener;

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void drainTimerMessages();
    std::vector<P<ITimerListener>> timerListenersFromLast() const;
    bool hasTimerListener(ITimerListener* listener) const;

    int32_t m_interval;
    UINT_PTR m_timerId;
    CMutexHolder m_timerListenerLock;
    TFrailArray<ITimerListener> m_timerListeners;
};

} // namespace win32
} // namespace kivo
