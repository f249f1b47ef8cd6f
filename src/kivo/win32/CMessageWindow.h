// A hidden top-level window that hands every message it receives to its
// listeners. It belongs to the thread that creates it: messages, and so all
// listener calls, arrive on that thread while it pumps messages.
//
// Windows destroys a window only on its own thread. An object whose last
// reference goes on another thread leaves its window at once, so that no
// message reaches it any more, and the window destroys itself when its
// thread next dispatches; a thread that has ended took its windows with it.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IObjectDestructListener.h"
#include "kivo/P.h"
#include "kivo/TFrailArray.h"
#include "kivo/win32/TGuardedListenerList.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class CMessageWindow : public CObject {
public:
    class IMessageListener : public virtual IBase {
    public:
        virtual void onMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    };

    // The class of every message window.
    static const wchar_t* const kWindowClassName;

    // Raises CError "Error creating window." when no window can be made.
    explicit CMessageWindow(HWND parent);
    ~CMessageWindow() override;

    static P<CMessageWindow> create();

    HWND getWindow() const { return m_window; }

    // From any thread. Listeners are held frail: each removes itself before
    // it goes. A removal on another thread returns only once a call of that
    // listener under way on the window's thread has ended, so the remover
    // must hold no lock that the call takes; on the window's thread a
    // listener may remove itself or another during its call.
    void addListener(IMessageListener* listener);
    bool removeListener(IMessageListener* listener);

    // From any thread; a failure is not reported.
    void postMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Tells the listeners, last added first, each held by a reference for
    // its call and passed over once removed, then default processing.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND m_window;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The window's object with a reference held for the dispatch; null once
    // the object has left the window or is on its way out.
    static P<CMessageWindow> objectOf(HWND window);
    void leaveWindow();

    TGuardedListenerList<IMessageListener> m_messageListeners;
    TFrailArray<IObjectDestructListener> m_destructListeners;
};

} // namespace win32
} // namespace kivo
