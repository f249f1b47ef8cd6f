// The notification sink advised on the device manager: it hands device and
// media messages to a handler on the manager's threads, and keeps whatever
// the handler raises from going back into the manager.
//
// The handler can be detached at any time, also while the sink stays
// advised: detaching waits until no message is being handed over, but for
// those of this sink that the detaching thread is itself handing over, and
// later messages reach no one.
#pragma once

#include "kivo/filesystem/wmd/win32/CWMDComObject.h"
#include "kivo/filesystem/wmd/win32/IWMDMNotificationHandler.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <condition_variable>
#include <mutex>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDMNotification : public IWMDMNotification, public CWMDComObject {
public:
    // With owned, the sink holds a reference to the handler until detached.
    CWMDMNotification(IWMDMNotificationHandler* handler, bool owned);
    ~CWMDMNotification() override;

    STDMETHOD(QueryInterface)(REFIID interfaceId, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // S_OK for every message; types above 3 are ignored.
    STDMETHOD(WMDMMessage)(DWORD messageType, LPCWSTR canonicalName) override;

    void detach();

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    IWMDMNotificationHandler* m_handler;
    bool m_owned;
    int m_dispatching;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
