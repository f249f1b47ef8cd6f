/*
 * Answers WMDM's progress calls for one transfer: ticks are scaled to bytes by a factor fixed in
 * Begin, clamped, and handed to the listener. A refusal is kept in m_result, where End picks it up
 * and getResult shows it to whoever started the transfer. The calls ending in 3 drop the event id
 * and context and share the same path and state.
 */
#include "kivo/filesystem/wmd/win32/CWMDFileProgress.h"


namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

CWMDFileProgress::CWMDFileProgress(ICopyFileProgressListener* listener, int64_t total)
    : CWMDComObject("CWMDFileProgress"), m_listener(listener), m_total(total), m_bytesPerTick(0), m_result(0) {}

CWMDFileProgress::~CWMDFileProgress() = default;

HRESULT CWMDFileProgress::QueryInterface(REFIID interfaceId, void** object) {
    if (CWMDComObject::QueryInterface(interfaceId, object) == S_OK)
        return S_OK;
    if (!object)
        return E_POINTER;
    // Each of these interfaces extends the one before it, so a single IWMDMProgress3 pointer
    // serves all three.
    if (interfaceId != IID_IWMDMProgress && interfaceId != IID_IWMDMProgress2 && interfaceId != IID_IWMDMProgress3)
        return E_NOINTERFACE;
    *object = static_cast<IWMDMProgress3*>(this);
    addReference();
    return S_OK;
}

ULONG CWMDFileProgress::AddRef() {
    return addReference();
}

ULONG CWMDFileProgress::Release() {
    return releaseReference();
}

// A listener that raises is taken to refuse: nothing it throws may reach
// the device manager.
bool CWMDFileProgress::report(int64_t done) {
    try {
        return m_listener->onProgress(done, m_total);
    } catch (...) {
        return false;
    }
}

HRESULT CWMDFileProgress::Begin(DWORD estimatedTicks) {
    // The division drops the remainder: 1000 bytes over 300 ticks give 3 bytes per tick, so tick
    // 300 reports 900 and the last 100 bytes show only in End2's report. With more ticks than
    // bytes the factor is 0.
    if (estimatedTicks != 0)
        m_bytesPerTick = m_total / static_cast<int64_t>(estimatedTicks);
    if (m_listener && !report(0)) {
        m_result = WMDM_E_USER_CANCELLED;
        return WMDM_E_USER_CANCELLED;
    }
    return S_OK;
}

HRESULT CWMDFileProgress::Progress(DWORD transpiredTicks) {
    if (!m_listener)
        return S_OK;
    int64_t done = m_bytesPerTick * static_cast<int64_t>(transpiredTicks);
    // WMDM may pass its own estimate: with 3 bytes per tick, tick 400 gives 1200, reported as 1000
    // for a total of 1000.
    if (done > m_total)
        done = m_total;
    if (done < 0)
        done = 0;
    if (!report(done)) {
        m_result = WMDM_E_USER_CANCELLED;
        return WMDM_E_USER_CANCELLED;
    }
    return S_OK;
}

HRESULT CWMDFileProgress::End() {
    // End2 overwrites m_result, so an earlier refusal has to be handed to it or it would be lost.
    return End2(m_result == WMDM_E_USER_CANCELLED ? WMDM_E_USER_CANCELLED : S_OK);
}

HRESULT CWMDFileProgress::End2(HRESULT completionCode) {
    m_result = completionCode;
    // The answer to this last report is ignored, since the transfer is already over.
    if (SUCCEEDED(completionCode) && m_listener)
        report(m_total);
    return S_OK;
}

HRESULT CWMDFileProgress::Begin3(GUID, DWORD estimatedTicks, OPAQUECOMMAND*) {
    return Begin(estimatedTicks);
}

HRESULT CWMDFileProgress::Progress3(GUID, DWORD transpiredTicks, OPAQUECOMMAND*) {
    return Progress(transpiredTicks);
}

HRESULT CWMDFileProgress::End3(GUID, HRESULT completionCode, OPAQUECOMMAND*) {
    return End2(completionCode);
}

void newFileProgress(kivo::win32::TComPointer<CWMDFileProgress>* slot, ICopyFileProgressListener* listener,
                     uint64_t total) {
    if (!slot)
        return;
    slot->reset();
    *slot = kivo::win32::TComPointer<CWMDFileProgress>(
        new CWMDFileProgress(listener, static_cast<int64_t>(total)));
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
