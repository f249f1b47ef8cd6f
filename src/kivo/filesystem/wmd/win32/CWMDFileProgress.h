// Turns WMDM's progress ticks into bytes for a copy-progress listener, and
// the listener's refusal into a cancellation of the transfer. WMDM calls it
// on whichever thread runs the transfer; the listener hears it there.
#pragma once

#include "kivo/ICopyFileProgressListener.h"
#include "kivo/P.h"
#include "kivo/filesystem/wmd/win32/CWMDComObject.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <atomic>
#include <cstdint>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileProgress : public IWMDMProgress3, public CWMDComObject {
public:
    // total: the file's size in bytes. A null listener hears nothing.
    CWMDFileProgress(ICopyFileProgressListener* listener, int64_t total);
    ~CWMDFileProgress() override;

    STDMETHOD(QueryInterface)(REFIID interfaceId, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // Reports (0, total). 0 ticks leave the bytes per tick at 0.
    STDMETHOD(Begin)(DWORD estimatedTicks) override;
    // Reports the bytes of the ticks, never more than the total.
    STDMETHOD(Progress)(DWORD transpiredTicks) override;
    // Passes a refusal on as the completion code.
    STDMETHOD(End)() override;
    // A success reports (total, total) once; S_OK whatever happened.
    STDMETHOD(End2)(HRESULT completionCode) override;
    STDMETHOD(Begin3)(GUID eventId, DWORD estimatedTicks, OPAQUECOMMAND* context) override;
    STDMETHOD(Progress3)(GUID eventId, DWORD transpiredTicks, OPAQUECOMMAND* context) override;
    STDMETHOD(End3)(GUID eventId, HRESULT completionCode, OPAQUECOMMAND* context) override;

    // 0, WMDM_E_USER_CANCELLED once the listener refused, or End2's code.
    HRESULT getResult() const { return m_result; }

private:
    // False when the listener asks to stop, or raises.
    bool report(int64_t done);

    P<ICopyFileProgressListener> m_listener;
    int64_t m_total;
    int64_t m_bytesPerTick;
    std::atomic<HRESULT> m_result;
};

// Releases what the slot holds and stores a new progress object for the
// listener in it; a null slot is left alone.
void newFileProgress(kivo::win32::TComPointer<CWMDFileProgress>* slot, ICopyFileProgressListener* listener,
                     uint64_t total);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
