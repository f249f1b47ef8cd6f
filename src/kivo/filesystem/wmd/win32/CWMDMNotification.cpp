#include "kivo/filesystem/wmd/win32/CWMDMNotification.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

// The sink's messages being handed over on this thread.
thread_local int t_dispatching = 0;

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
    ++t_dispatching;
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
    --t_dispatching;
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
        // A handler that detaches from within its own message does not wait for itself.
        const int own = t_dispatching;
        m_idle.wait(lock, [&] { return m_dispatching <= own; });
    }
    if (owned)
        owned->release();
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
