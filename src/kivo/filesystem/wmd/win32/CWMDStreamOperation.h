// The channel through which one WMDM transfer moves a file's bytes between a
// library stream and a device storage. Reading from the device, WMDM hands
// over blocks that are appended to the target stream; writing to it, WMDM
// asks for blocks, taken from the source stream. The library side polls the
// state, waits for the end and may cancel.
//
// WMDM calls the COM methods on its own threads. Every use of the target or
// source happens under the mutex, when one is given; the state, the
// cancelled flag and the completion code are single words read without it.
// No error of a stream leaves a COM method: the method answers E_FAIL.
#pragma once

#include "kivo/CBufferedIOStream.h"
#include "kivo/IInStream.h"
#include "kivo/IMutex.h"
#include "kivo/IOutStream.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/filesystem/wmd/win32/CWMDComObject.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDStreamOperation : public IWMDMOperation3, public IWMDMOperation2, public CWMDComObject {
public:
    // The state values.
    enum { kIdle = 0, kReading = 1, kWriting = 2, kEnded = 3 };
    // The attributes a new device file is given.
    static const DWORD kFileAttributes = 0x78022;

    // Reading from the device into target.
    CWMDStreamOperation(P<IOutStream> target, P<IMutex> mutex);
    // Writing source to the device as name; a size of 0 or less takes the
    // source's size.
    CWMDStreamOperation(const String& name, IInStream* source, P<IMutex> mutex, int64_t size);
    ~CWMDStreamOperation() override;

    STDMETHOD(QueryInterface)(REFIID interfaceId, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(BeginRead)() override;
    STDMETHOD(BeginWrite)() override;
    STDMETHOD(GetObjectName)(LPWSTR name, UINT maxChars) override;
    STDMETHOD(SetObjectName)(LPWSTR name, UINT maxChars) override;
    STDMETHOD(GetObjectAttributes)(DWORD* attributes, _WAVEFORMATEX* format) override;
    STDMETHOD(SetObjectAttributes)(DWORD attributes, _WAVEFORMATEX* format) override;
    STDMETHOD(GetObjectTotalSize)(DWORD* low, DWORD* high) override;
    STDMETHOD(SetObjectTotalSize)(DWORD low, DWORD high) override;
    STDMETHOD(TransferObjectData)(BYTE* data, DWORD* size, BYTE mac[WMDM_MAC_LENGTH]) override;
    STDMETHOD(End)(HRESULT* completionCode, IUnknown* newObject) override;
    STDMETHOD(TransferObjectDataOnClearChannel)(BYTE* data, DWORD* size) override;

    virtual String getName();
    virtual void setName(String name);
    virtual uint32_t getAttributes();
    virtual void setAttributes(uint32_t attributes);
    virtual int64_t getTotalSize();
    virtual void setTotalSize(int64_t size);
    // The target's URI, else the source's; null without either.
    virtual P<IURI> getURI();
    virtual void setDeviceId(String id);
    // Begun and not ended.
    virtual bool isRunning();
    // Every later COM call answers WMDM_E_USER_CANCELLED, and WMDM ends the
    // transfer.
    virtual void cancel();
    virtual bool isEnded();
    // The code WMDM ended with; ERROR_BUSY (170) until then.
    virtual HRESULT getResult();

    STDMETHOD(GetObjectAttributes2)(DWORD* attributes, DWORD* attributesEx, _WAVEFORMATEX* audioFormat,
                                    _VIDEOINFOHEADER* videoFormat) override;
    STDMETHOD(SetObjectAttributes2)(DWORD attributes, DWORD attributesEx, _WAVEFORMATEX* format,
                                    _VIDEOINFOHEADER* videoFormat) override;

    // Counts the calls that moved the transfer on, so that a waiter can tell
    // a transfer that stalled.
    uint32_t getActivity() const { return m_activity; }
    bool isCancelled() const { return m_cancelled; }
    int getState() const { return m_state; }

private:
    HRESULT checkState();
    HRESULT cancelledOr(HRESULT result) const;
    // The bytes taken, 0 only at the source's end (or once cancelled).
    DWORD readFromSource(BYTE* buffer, DWORD count);
    DWORD writeToTarget(const BYTE* data, DWORD count);
    HRESULT transfer(BYTE* data, DWORD* size, const BYTE* mac, bool clearChannel);

    P<IOutStream> m_target;
    P<IInStream> m_source;
    P<IMutex> m_mutex;
    // Guards the two texts, which both sides read and write.
    std::mutex m_textMutex;
    String m_deviceId;
    String m_name;
    std::atomic<uint32_t> m_attributes;
    std::atomic<int64_t> m_totalSize;
    std::atomic<bool> m_cancelled;
    std::atomic<HRESULT> m_completionCode;
    std::atomic<int> m_state;
    std::atomic<int64_t> m_transferred;
    std::atomic<uint32_t> m_activity;
};

// Releases what the slot holds and stores a new read-direction operation in
// it whose target is the buffer (none without one), under the mutex; a null
// slot is left alone.
void resetReadOperation(kivo::win32::TComPointer<CWMDStreamOperation>* slot, CBufferedIOStream* buffer,
                        P<IMutex> mutex);

// Releases what the slot holds and stores a new write-direction operation
// over source in it; a null slot is left alone.
void newWriteOperation(kivo::win32::TComPointer<CWMDStreamOperation>* slot, IInStream* source, const String& name,
                       P<IMutex> mutex);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
