/*
 * Moves the bytes of one transfer between a library stream and the device manager, in blocks as
 * large as the manager asks for. An operation starts idle with either a target or a source;
 * BeginRead or BeginWrite makes it run, the transfer calls move blocks, and End stores the
 * completion code. It serves one transfer and does not return to idle. The manager's threads and
 * the library share atomics for state, size and cancellation, a private mutex for the two texts,
 * and the caller's optional mutex for the streams. Cancelling sets a flag that later transfer
 * calls turn into WMDM_E_USER_CANCELLED.
 */
#include "kivo/filesystem/wmd/win32/CWMDStreamOperation.h"

#include "kivo/Cast.h"
#include "kivo/IString.h"
#include "kivo/StdWString.h"
#include "kivo/filesystem/wmd/win32/CWMDFileInStream.h"
#include "kivo/filesystem/wmd/win32/StorageMetadata.h"
#include "kivo/filesystem/wmd/win32/TransferWait.h"

#include <algorithm>
#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

// Holds the operation's mutex, when it has one, also while an error leaves.
class COptionalLock {
public:
    // A null mutex turns the lock into a no-op, so callers need no branch of their own. The
    // pointer is borrowed: the mutex has to outlive the lock.
    explicit COptionalLock(IMutex* mutex) : m_mutex(mutex) {
        if (m_mutex)
            m_mutex->lock();
    }
    ~COptionalLock() {
        if (m_mutex)
            m_mutex->unlock();
    }
    // A copy would unlock the same mutex a second time.
    COptionalLock(const COptionalLock&) = delete;
    COptionalLock& operator=(const COptionalLock&) = delete;

private:
    IMutex* m_mutex;
};

// Whatever a stream raises stays on this side of the device manager.
template <class Body>
HRESULT guarded(Body body) {
    // Locks held by body are released while the stack unwinds, before the handler answers, so a
    // failed call leaves the mutex free. Member changes made before the throw stay, such as a
    // raised activity count.
    try {
        return body();
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

// The size stays -1 until SetObjectTotalSize or setTotalSize replaces it. The source stays null,
// which makes BeginWrite answer E_FAIL on such an operation.
CWMDStreamOperation::CWMDStreamOperation(P<IOutStream> target, P<IMutex> mutex)
    : CWMDComObject("CWMDStreamOperation"),
      m_target(std::move(target)),
      m_mutex(std::move(mutex)),
      m_deviceId(""),
      m_name(""),
      m_attributes(0),
      m_totalSize(-1),
      m_cancelled(false),
      m_completionCode(0),
      m_state(kIdle),
      m_transferred(0),
      m_activity(0) {}

CWMDStreamOperation::CWMDStreamOperation(const String& name, IInStream* source, P<IMutex> mutex, int64_t size)
    : CWMDComObject("CWMDStreamOperation"),
      m_source(source),
      m_mutex(std::move(mutex)),
      m_deviceId(""),
      m_name(name->isNull() ? String("") : name),
      m_attributes(kFileAttributes),
      m_totalSize(size),
      m_cancelled(false),
      m_completionCode(0),
      m_state(kIdle),
      m_transferred(0),
      m_activity(0) {
    // A positive size from the caller wins; otherwise the source is asked. Without a source the
    // size stays as given, and BeginWrite later refuses.
    if (size <= 0 && source)
        m_totalSize = source->getSize();
}

CWMDStreamOperation::~CWMDStreamOperation() {
    m_cancelled = true;
}

HRESULT CWMDStreamOperation::QueryInterface(REFIID interfaceId, void** object) {
    if (CWMDComObject::QueryInterface(interfaceId, object) == S_OK)
        return S_OK;
    if (!object)
        return E_POINTER;
    // IWMDMOperation is a base of both interfaces, so a cast has to choose one way. It goes
    // through IWMDMOperation3, as asOperation does in CWMDevice.cpp, so both hand out the same
    // pointer.
    if (interfaceId == IID_IWMDMOperation || interfaceId == IID_IWMDMOperation3)
        *object = static_cast<IWMDMOperation3*>(this);
    else if (interfaceId == IID_IWMDMOperation2)
        *object = static_cast<IWMDMOperation2*>(this);
    else
        return E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the caller must release.
    addReference();
    return S_OK;
}

ULONG CWMDStreamOperation::AddRef() {
    return addReference();
}

ULONG CWMDStreamOperation::Release() {
    return releaseReference();
}

// The getters call this after filling their out values, so a cancelled query still delivers its
// data along with the cancel code.
HRESULT CWMDStreamOperation::cancelledOr(HRESULT result) const {
    return m_cancelled ? WMDM_E_USER_CANCELLED : result;
}

// Decides whether the transfer may go on; the COM setters and transfer() answer with it. The state
// is copied once, so an End on another thread cannot switch branches halfway. Reading and ended
// both fall through to the target, so an ended write, which has no target, gets E_FAIL.
HRESULT CWMDStreamOperation::checkState() {
    int state = m_state;
    if (state == kIdle)
        return E_FAIL;
    if (state == kWriting) {
        if (!m_source)
            return E_FAIL;
        if (m_cancelled)
            return WMDM_E_USER_CANCELLED;
        COptionalLock lock(m_mutex.get());
        // A closed source counts as a cancel only while bytes are missing. With 600 of 1000 bytes
        // transferred the answer is WMDM_E_USER_CANCELLED; with 1000 of 1000 it is S_OK, so
        // closing the source after its last byte does not spoil a complete copy.
        if (m_source->isClosed() && m_transferred < m_totalSize)
            return WMDM_E_USER_CANCELLED;
        return S_OK;
    }
    if (!m_target)
        return E_FAIL;
    COptionalLock lock(m_mutex.get());
    // No byte count excuses a closed target: nothing more can be appended to it, however much has
    // arrived.
    if (m_target->isClosed() || m_cancelled)
        return WMDM_E_USER_CANCELLED;
    return S_OK;
}

HRESULT CWMDStreamOperation::BeginRead() {
    return guarded([&]() -> HRESULT {
        if (m_state != kIdle || !m_target)
            return E_FAIL;
        {
            COptionalLock lock(m_mutex.get());
            if (m_target->isClosed() || m_cancelled)
                return WMDM_E_USER_CANCELLED;
        }
        m_transferred = 0;
        // From here isRunning() is true, which CWMDevice::read waits for after an asynchronous
        // start.
        m_state = kReading;
        ++m_activity;
        return S_OK;
    });
}

HRESULT CWMDStreamOperation::BeginWrite() {
    return guarded([&]() -> HRESULT {
        if (m_state != kIdle || !m_source)
            return E_FAIL;
        {
            COptionalLock lock(m_mutex.get());
            if (m_source->isClosed() || m_cancelled)
                return WMDM_E_USER_CANCELLED;
        }
        m_transferred = 0;
        m_state = kWriting;
        ++m_activity;
        // A copy from one player onto itself: the source's own device read
        // runs inside this transfer, not on a thread of its own.
        String deviceId;
        {
            // The id is copied out, so the text mutex is not held while the source is called
            // below.
            std::lock_guard<std::mutex> lock(m_textMutex);
            deviceId = m_deviceId;
        }
        P<IURI> uri = m_source->getURI();
        // Source and destination are the same player when the URI has the scheme wmd and its
        // fragment equals the device id, letter case ignored. The id must have been set before the
        // transfer begins; an empty one matches nothing.
        if (!deviceId->isEmpty() && uri && uri->getScheme()->equalsIgnoreCase("wmd") &&
            uri->getFragment()->equalsIgnoreCase(*deviceId)) {
            CWMDFileInStream* deviceSource = cast<CWMDFileInStream>(m_source.get());
            if (deviceSource)
                deviceSource->setThreaded(false);
        }
        return S_OK;
    });
}

HRESULT CWMDStreamOperation::GetObjectName(LPWSTR name, UINT maxChars) {
    return guarded([&]() -> HRESULT {
        std::wstring text = wideOf(getName());
        if (text.empty())
            return E_FAIL;
        if (!name)
            return E_INVALIDARG;
        // The buffer must also hold the final zero, so the text is cut to one character less: with
        // maxChars 5, "track" becomes "trac" plus the zero. With 1 or 0 nothing is left, and the
        // call fails without touching the buffer.
        if (text.size() >= maxChars)
            text.resize(maxChars ? maxChars - 1 : 0);
        if (text.empty())
            return E_FAIL;
        std::copy(text.begin(), text.end(), name);
        name[text.size()] = 0;
        return cancelledOr(S_OK);
    });
}

HRESULT CWMDStreamOperation::SetObjectName(LPWSTR name, UINT) {
    return guarded([&]() -> HRESULT {
        if (!name)
            return E_INVALIDARG;
        // The setters store first and ask checkState afterwards, so the value sticks even when an
        // idle or cancelled operation answers with an error.
        setName(String::fromWChar(name));
        return checkState();
    });
}

HRESULT CWMDStreamOperation::GetObjectAttributes(DWORD* attributes, _WAVEFORMATEX* format) {
    return guarded([&]() -> HRESULT {
        if (!attributes)
            return E_INVALIDARG;
        *attributes = m_attributes;
        // Only the format tag is filled, from the low 16 bits of what getFormatInfo returns for
        // the name. The other fields keep what the caller put there.
        if (format)
            format->wFormatTag = static_cast<WORD>(getFormatInfo(getName()) & 0xFFFF);
        return cancelledOr(S_OK);
    });
}

HRESULT CWMDStreamOperation::SetObjectAttributes(DWORD attributes, _WAVEFORMATEX*) {
    return guarded([&]() -> HRESULT {
        m_attributes = attributes;
        return checkState();
    });
}

HRESULT CWMDStreamOperation::GetObjectTotalSize(DWORD* low, DWORD* high) {
    return guarded([&]() -> HRESULT {
        if (!low || !high)
            return E_INVALIDARG;
        uint32_t lowHalf = 0;
        uint32_t highHalf = 0;
        // The size travels as two 32-bit halves: 0x180000000 goes out as low 0x80000000 and high
        // 1.
        splitInt64(m_totalSize, lowHalf, highHalf);
        *low = lowHalf;
        *high = highHalf;
        return cancelledOr(S_OK);
    });
}

HRESULT CWMDStreamOperation::SetObjectTotalSize(DWORD low, DWORD high) {
    return guarded([&]() -> HRESULT {
        // While writing, this is also the mark that checkState compares the transferred bytes
        // with.
        m_totalSize = makeInt64(low, high);
        return checkState();
    });
}

HRESULT CWMDStreamOperation::GetObjectAttributes2(DWORD* attributes, DWORD*, _WAVEFORMATEX*, _VIDEOINFOHEADER*) {
    return guarded([&]() -> HRESULT {
        if (!attributes)
            return E_INVALIDARG;
        *attributes = m_attributes;
        return cancelledOr(S_OK);
    });
}

HRESULT CWMDStreamOperation::SetObjectAttributes2(DWORD attributes, DWORD, _WAVEFORMATEX*, _VIDEOINFOHEADER*) {
    return guarded([&]() -> HRESULT {
        m_attributes = attributes;
        return checkState();
    });
}

DWORD CWMDStreamOperation::readFromSource(BYTE* buffer, DWORD count) {
    if (!m_source)
        return 0;
    // read() is given a signed 32-bit count. A larger request is cut to 0x7FFFFFFF, since it would
    // otherwise turn negative.
    int32_t wanted = static_cast<int32_t>(std::min<DWORD>(count, 0x7FFFFFFF));
    int32_t taken = 0;
    // The first pass reads at once. An empty read that is not the end of the stream leads to
    // another pass, until bytes, the end or a cancel arrive; the loop itself has no time limit.
    for (int pass = 0;; ++pass) {
        // Waiting for the writer: a cancelled transfer waits no longer.
        if (pass > 0) {
            if (m_cancelled)
                break;
            // The step is taken outside the lock. A writer that fills the source under the same
            // mutex could not add anything while this thread held it.
            transferClock().step();
        }
        COptionalLock lock(m_mutex.get());
        taken = m_source->read(buffer, wanted);
        if (taken != 0 || m_source->isEndOfStream())
            break;
    }
    m_transferred += taken;
    return static_cast<DWORD>(taken);
}

DWORD CWMDStreamOperation::writeToTarget(const BYTE* data, DWORD count) {
    if (!m_target)
        return 0;
    COptionalLock lock(m_mutex.get());
    // The bytes accepted are measured as growth of the target: 4096 before and 5120 after means
    // 1024 were taken. This needs a target that appends, and nobody else changing its size in
    // between, which is what the lock is for.
    int64_t before = m_target->getSize();
    m_target->write(data, static_cast<int32_t>(std::min<DWORD>(count, 0x7FFFFFFF)));
    return static_cast<DWORD>(m_target->getSize() - before);
}

// Serves both transfer calls. While writing, data is filled from the source; otherwise its bytes
// go to the target. size holds the block length on entry and the bytes moved on return.
// clearChannel marks the call that has no MAC, for which a null mac is accepted.
HRESULT CWMDStreamOperation::transfer(BYTE* data, DWORD* size, const BYTE* mac, bool clearChannel) {
    if (m_state == kIdle)
        return E_FAIL;
    HRESULT state = checkState();
    if (state != S_OK)
        return state;
    if (!data || !size || (!clearChannel && !mac))
        return E_INVALIDARG;
    // Counted after the checks, so refused calls do not look like progress to a waiter.
    ++m_activity;
    if (m_state == kWriting) {
        *size = readFromSource(data, *size);
        // A source that ended short of its announced size while the block
        // was waited for ends the transfer as cancelled, not as complete.
        if (*size == 0) {
            HRESULT after = checkState();
            if (after != S_OK)
                return after;
        }
    } else {
        DWORD grown = writeToTarget(data, *size);
        *size = grown;
        if (clearChannel)
            m_transferred += grown;
    }
    return cancelledOr(S_OK);
}

HRESULT CWMDStreamOperation::TransferObjectData(BYTE* data, DWORD* size, BYTE mac[WMDM_MAC_LENGTH]) {
    return guarded([&]() { return transfer(data, size, mac, false); });
}

HRESULT CWMDStreamOperation::TransferObjectDataOnClearChannel(BYTE* data, DWORD* size) {
    return guarded([&]() { return transfer(data, size, nullptr, true); });
}

HRESULT CWMDStreamOperation::End(HRESULT* completionCode, IUnknown*) {
    return guarded([&]() -> HRESULT {
        // The code is stored before the state, because getResult() hands it out as soon as it sees
        // kEnded. In the reverse order a waiter could read the initial 0, which is S_OK, for a
        // failed transfer. A missing code is recorded as E_POINTER and so reads as a failure.
        m_completionCode = completionCode ? *completionCode : E_POINTER;
        // Accepted in any state, also before a Begin call, so a transfer that never started still
        // releases the loops waiting on isEnded().
        m_state = kEnded;
        ++m_activity;
        return S_OK;
    });
}

String CWMDStreamOperation::getName() {
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_name;
}

void CWMDStreamOperation::setName(String name) {
    std::lock_guard<std::mutex> lock(m_textMutex);
    // Null is stored as empty text, so readers have a single case for "no name".
    m_name = name->isNull() ? String("") : name;
}

uint32_t CWMDStreamOperation::getAttributes() {
    return m_attributes;
}

void CWMDStreamOperation::setAttributes(uint32_t attributes) {
    m_attributes = attributes;
}

int64_t CWMDStreamOperation::getTotalSize() {
    return m_totalSize;
}

void CWMDStreamOperation::setTotalSize(int64_t size) {
    m_totalSize = size;
}

P<IURI> CWMDStreamOperation::getURI() {
    if (m_target)
        return m_target->getURI();
    if (m_source)
        return m_source->getURI();
    return nullptr;
}

void CWMDStreamOperation::setDeviceId(String id) {
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_deviceId = id->isNull() ? String("") : id;
}

bool CWMDStreamOperation::isRunning() {
    int state = m_state;
    return state == kReading || state == kWriting;
}

void CWMDStreamOperation::cancel() {
    // Nothing is interrupted here. The wait in readFromSource sees the flag on its next pass, the
    // COM calls when they next answer, and the state still changes to ended only through End.
    m_cancelled = true;
}

bool CWMDStreamOperation::isEnded() {
    return m_state == kEnded;
}

HRESULT CWMDStreamOperation::getResult() {
    // ERROR_BUSY is a positive number, which SUCCEEDED() would accept, so compare the result with
    // S_OK.
    return m_state == kEnded ? static_cast<HRESULT>(m_completionCode) : static_cast<HRESULT>(ERROR_BUSY);
}

void resetReadOperation(kivo::win32::TComPointer<CWMDStreamOperation>* slot, CBufferedIOStream* buffer,
                        P<IMutex> mutex) {
    if (!slot)
        return;
    // The slot is emptied before the new operation is built. If building it throws, the slot stays
    // empty rather than keeping the old operation.
    slot->reset();
    P<IOutStream> target(buffer ? static_cast<IOutStream*>(buffer) : nullptr);
    *slot = kivo::win32::TComPointer<CWMDStreamOperation>(new
                                                              CWMDStreamOperation(target, std::move(mutex)));
}

// The size is passed as 0, so the constructor takes it from source; setTotalSize can still change
// it afterwards.
void newWriteOperation(kivo::win32::TComPointer<CWMDStreamOperation>* slot, IInStream* source, const String& name,
                       P<IMutex> mutex) {
    if (!slot)
        return;
    slot->reset();
    *slot = kivo::win32::TComPointer<CWMDStreamOperation>(
        new CWMDStreamOperation(name, source, std::move(mutex), 0));
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
