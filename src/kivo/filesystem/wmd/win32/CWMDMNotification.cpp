#include "kivo/filesystem/wmd/win32/CWMDMNotification.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

// The sinks whose messages this thread is handing over, innermost first.
// Counted per sink: a handler of one sink may detach another, which must
// still wait for that sink's messages on other threads.
struct Dispatch {
    const CWMDMNotification* sink;
    Dispatch* outer;
};

thread_local Dispatch* t_dispatching = nullptr;

int dispatchesOnThisThread(const CWMDMNotification* sink) {
    int count = 0;
    for (const Dispatch* dispatch = t_dispatching; dispatch; dispatch = dispatch->outer)
        if (dispatch->sink == sink)
            ++count;
    return count;
}

} // namespace

CWMDMNotification::CWMDMNotification(IWMDMNotificationHandler* handler, bool owned)
    : CWMDComObject("CWMDMNotification"), m_handler(handler), m_owned(owned && handler), m_dispatching(0) {
    if (m_owned)
        m_handler->addRef();
}

CWMDMNotification::~CWMDMNotification() {
    detach();
}

HRESULT CWMDMNotification::QueryInterface(REFIID interfaceId, void** object) {
    if (CWMDComObject::QueryInterface(interfaceId, object) == S_OK)
        return S_OK;
    if (!object)
        return E_POINTER;
    if (interfaceId != IID_IWMDMNotification)
        return E_NOINTERFACE;
    *object = static_cast<IWMDMNotification*>(this);
    addReference();
    return S_OK;
}

ULONG CWMDMNotification::AddRef() {
    return addReference();
}

ULONG CWMDMNotification::Release() {
    return releaseReference();
}

HRESULT CWMDMNotification::WMDMMessage(DWORD messageType, LPCWSTR canonicalName) {
    IWMDMNotificationHandler* handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_handler || messageType > WMDM_MSG_MEDIA_REMOVAL)
            return S_OK;
        handler = m_handler;
        ++m_dispatching;
    }
    Dispatch dispatch = {this, t_dispatching};
    t_dispatching = &dispatch;
    try {
        String name = canonicalName ? String::fromWChar(canonicalName) : String(nullptr);
        switch (messageType) {
        case WMDM_MSG_DEVICE_ARRIVAL:
            handler->deviceArrived(name);
            break;
        case WMDM_MSG_DEVICE_REMOVAL:
            handler->deviceRemoved(name);
            break;
        case WMDM_MSG_MEDIA_ARRIVAL:
            handler->mediaArrived(name);
            break;
        default:
            handler->mediaRemoved(name);
            break;
        }
    } catch (...) {
    }
    t_dispatching = dispatch.outer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_dispatching;
    }
    m_idle.notify_all();
    return S_OK;
}

void CWMDMNotification::detach() {
    IWMDMNotificationHandler* owned = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_owned)
            owned = m_handler;
        m_handler = nullptr;
        m_owned = false;
        // A handler that detaches from within its own message does not wait for
        // itself; one that detaches another sink waits for that sink's messages.
        const int own = dispatchesOnThisThread(this);
        m_idle.wait(lock, [&] { return m_dispatching <= own; });
    }
    if (owned)
        owned->release();
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
