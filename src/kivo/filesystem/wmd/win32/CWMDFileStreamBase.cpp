/*
 * Holds what a device file stream needs around its transfer: the URI split into device id and
 * device path, a mutex, a buffer and the counters. m_operation starts empty and is filled by a
 * derived class; until then the stream counts as closed and raiseIfFailed finds no result to
 * raise.
 */
#include "kivo/filesystem/wmd/win32/CWMDFileStreamBase.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CMutexHolder.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/filesystem/wmd/win32/CTransferWatch.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

// Gives a stall a failure code of its own, 0x800705B4, as the operation has no result yet.
const HRESULT kStalled = HRESULT_FROM_WIN32(ERROR_TIMEOUT);

// Called from the initializer list, where the null check must come before the clone and before
// m_deviceId and m_devicePath are read from m_uri. This relies on m_uri being declared ahead of
// them.
P<IURI> cloneOf(IURI* uri) {
    if (!uri)
        throw CInvalidArgError(String("uri"), String("CWMDFileStreamBase::CWMDFileStreamBase"), nullptr);
    return uri->clone();
}

} // namespace

CWMDFileStreamBase::CWMDFileStreamBase(IURI* uri)
    : m_uri(cloneOf(uri)),
      m_size(0),
      m_position(0),
      m_deviceId(m_uri->getFragment()),
      m_devicePath(getDevicePath(m_uri.get())),
      m_threaded(true),
      m_mutex(createMutex()),
      m_buffer(make<CBufferedIOStream>()),
      m_stalled(false) {}

CWMDFileStreamBase::~CWMDFileStreamBase() = default;

int64_t CWMDFileStreamBase::getPosition() {
    return m_position;
}

int64_t CWMDFileStreamBase::getSize() {
    return m_size;
}

bool CWMDFileStreamBase::isClosed() {
    return !m_operation || !m_operation->isRunning();
}

void CWMDFileStreamBase::close() {
    if (isClosed())
        return;
    m_operation->cancel();
    CTransferWatch watch(m_operation.get());
    while (m_operation->isRunning())
        if (!watch.step())
            return;
}

P<IURI> CWMDFileStreamBase::getURI() {
    return m_uri;
}

bool CWMDFileStreamBase::isThreaded() {
    return m_threaded;
}

void CWMDFileStreamBase::setThreaded(bool threaded) {
    m_threaded = threaded;
}

void CWMDFileStreamBase::raiseIfFailed(const char* type) {
    // Tested first, because a stalled operation may not have ended and then has no result to show.
    if (m_stalled)
        throw CWMDError(String("The device transfer made no progress for 30 seconds."), String(type), kStalled,
                        __LINE__, String("CWMDFileStreamBase.cpp"));
    // A result other than S_OK counts as a failure, success codes such as S_FALSE included.
    if (m_operation && m_operation->isEnded() && m_operation->getResult() != S_OK)
        throw CWMDError(String("The device transfer failed."), String(type), m_operation->getResult(), __LINE__,
                        String("CWMDFileStreamBase.cpp"));
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
