#include "kivo/win32/CMessageWindow.h"

#include "kivo/CError.h"
#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ILogManager.h"
#include "kivo/IStringLocalizer.h"

namespace kivo {
namespace win32 {

const wchar_t* const CMessageWindow::kWindowClassName = L"kivo.win32.CMessageWindow.WindowClass";

namespace {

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
    for (int32_t i = m_destructListeners.getCount() - 1; i >= 0; --i) {
        if (i >= m_destructListeners.getCount())
            continue;
        PFrail<IObjectDestructListener> listener = m_destructListeners.get(i);
        if (listener.get())
            listener->onObjectDestruct(self);
    }
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
    m_window = nullptr;
}

P<CMessageWindow> CMessageWindow::create() {
    return make<CMessageWindow>(nullptr);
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
    // The count is read again before each call: a listener may remove itself.
    for (int32_t i = m_messageListeners.getCount() - 1; i >= 0; --i) {
        if (i >= m_messageListeners.getCount())
            continue;
        PFrail<IMessageListener> listener = m_messageListeners.get(i);
        if (listener.get())
            listener->onMessage(message, wParam, lParam);
    }
    return CallWindowProcW(DefWindowProcW, m_window, message, wParam, lParam);
}

LRESULT CALLBACK CMessageWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CMessageWindow* self = reinterpret_cast<CMessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return CallWindowProcW(DefWindowProcW, window, message, wParam, lParam);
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
