#include "kivo/win32/CMessageWindow.h"

#include "kivo/CError.h"
#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ILogManager.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/win32/CExclusiveLock.h"

namespace kivo {
namespace win32 {

const wchar_t* const CMessageWindow::kWindowClassName = L"kivo.win32.CMessageWindow.WindowClass";

namespace {

// Posted to a window whose object went on another thread: the window
// procedure destroys the window on its own thread.
constexpr UINT kDestroyLeftWindowMessage = WM_USER + 0x14E;

// Guards the link from every window to its object (GWLP_USERDATA): the
// window procedure takes its reference under it and an object leaves its
// window under it, so no dispatch starts on an object that has gone.
SRWLOCK g_windowLinks = SRWLOCK_INIT;

// An exception must not unwind through the system's frames between the
// window procedure and the loop that dispatched the message: it is logged
// and the message counts as handled.
void logEscaped(const CException* failure) noexcept {
    try {
        P<ILogManager> logs = getGlobalInstance<ILogManager>();
        if (failure)
            logs->logException(String(L"kivo_shared"), *failure);
        else
            logs->logError(String(L"kivo_shared"), String(L"unknown exception"));
    } catch (...) {
    }
}

} // namespace

CMessageWindow::CMessageWindow(HWND parent) : m_window(nullptr) {
    // Registered every time; every registration after the first fails
    // without effect.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &CMessageWindow::windowProcedure;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);

    m_window = CreateWindowExW(0, kWindowClassName, L"", WS_POPUP, 0, 0, 0, 0, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!m_window)
        throw CError(localize(String("kivo.gui.win32.CreateWindowError"), String("Error creating window.")),
                     String("Error"));
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CMessageWindow::~CMessageWindow() {
    IBase* self = this;
    m_destructListeners.visitFromLast([self](IObjectDestructListener* listener) { listener->onObjectDestruct(self); });
    leaveWindow();
    // Posting fails where the window's thread has ended: its windows went with it.
    if (GetWindowThreadProcessId(m_window, nullptr) == GetCurrentThreadId())
        DestroyWindow(m_window);
    else
        PostMessageW(m_window, kDestroyLeftWindowMessage, 0, 0);
    m_window = nullptr;
}

P<CMessageWindow> CMessageWindow::create() {
    return make<CMessageWindow>(nullptr);
}

void CMessageWindow::leaveWindow() {
    CExclusiveLock lock(g_windowLinks);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
}

P<CMessageWindow> CMessageWindow::objectOf(HWND window) {
    CExclusiveLock lock(g_windowLinks);
    CMessageWindow* object = reinterpret_cast<CMessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object || !object->tryAddRef())
        return nullptr;
    return P<CMessageWindow>::takeOver(object);
}

void CMessageWindow::addListener(IMessageListener* listener) {
    m_messageListeners.add(listener);
}

bool CMessageWindow::removeListener(IMessageListener* listener) {
    return m_messageListeners.remove(listener);
}

void CMessageWindow::postMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageW(m_window, message, wParam, lParam);
}

LRESULT CMessageWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    m_messageListeners.callEachFromLast(
        [&](IMessageListener* listener) { listener->onMessage(message, wParam, lParam); });
    return CallWindowProcW(DefWindowProcW, m_window, message, wParam, lParam);
}

LRESULT CALLBACK CMessageWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Held for the whole dispatch: a listener may drop the object's last
    // reference, which then goes on this thread once the dispatch is done.
    P<CMessageWindow> self = objectOf(window);
    if (!self) {
        if (message == kDestroyLeftWindowMessage && !GetWindowLongPtrW(window, GWLP_USERDATA)) {
            DestroyWindow(window);
            return 0;
        }
        return CallWindowProcW(DefWindowProcW, window, message, wParam, lParam);
    }
    try {
        return self->handleMessage(message, wParam, lParam);
    } catch (const CException& failure) {
        logEscaped(&failure);
    } catch (...) {
        logEscaped(nullptr);
    }
    return 0;
}

} // namespace win32
} // namespace kivo
