// Pumping the calling thread's message queue in tests of windows and timers.
#pragma once

#include <windows.h>

#include <functional>

namespace kivo {
namespace test {

// Dispatches every message waiting in the calling thread's queue; the count.
inline int pumpWaitingMessages() {
    int count = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        ++count;
    }
    return count;
}

// Pumps until done answers true, waiting for messages in between; false when
// that takes longer than limitMilliseconds (a guard against hanging, not a
// measurement).
inline bool pumpUntil(const std::function<bool()>& done, DWORD limitMilliseconds = 10000) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMilliseconds)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        pumpWaitingMessages();
    }
    return true;
}

// Whether a WM_TIMER for window is waiting.
inline bool hasTimerMessage(HWND window) {
    MSG message;
    return PeekMessageW(&message, window, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
}

} // namespace test
} // namespace kivo
