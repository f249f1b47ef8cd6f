/*
 * Streams bytes onto a media player by letting WMDM take them from a shared memory buffer while
 * the caller puts them in. The constructor ties buffer, mutex and transfer operation together; the
 * first write, or a close without one, asks the device for the insert, and flush steps a
 * CTransferWatch until the buffer is empty. Closing the buffer marks the end of the data, so close
 * drains it, closes it and only then waits for the operation to end. Stalls in these waits are
 * noted in the base class and raised by raiseIfFailed.
 */
#include "kivo/filesystem/wmd/win32/CWMDFileOutStream.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/StreamArguments.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/win32/CTransferWatch.h"
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

CWMDFileOutStream::CBufferedIOStreamWrapper::CBufferedIOStreamWrapper() = default;

P<IURI> CWMDFileOutStream::CBufferedIOStreamWrapper::getURI() {
    return m_sourceURI;
}

void CWMDFileOutStream::CBufferedIOStreamWrapper::setSourceURI(IURI* source) {
    m_sourceURI = source ? source->clone() : nullptr;
}

CWMDFileOutStream::CWMDFileOutStream(IURI* uri, int32_t, int32_t, bool removeOnDestruction)
    : CWMDFileStreamBase(uri),
      m_wrapper(make<CBufferedIOStreamWrapper>()),
      m_removeOnDestruction(removeOnDestruction),
      m_closingDone(false),
      m_insertStarted(false) {
    // Replaces the plain buffer the base class made, so that m_buffer and m_wrapper are one
    // object, the same one the operation is given.
    m_buffer = m_wrapper;
    newWriteOperation(&m_operation, m_wrapper.get(), m_uri->getFilename(), m_mutex);
}

// Each step has its own try, because an exception must not leave a destructor and one failing step
// must not skip the next. close comes first so that the transfer is finished or cancelled before
// the file is deleted; the base close deals with an operation that still runs after that.
CWMDFileOutStream::~CWMDFileOutStream() {
    try {
        close();
    } catch (...) {
    }
    if (m_removeOnDestruction) {
        try {
            getGlobalInstance<CWMDFileSystem>()->deleteFile(m_uri.get(), true);
        } catch (...) {
        }
    }
    try {
        CWMDFileStreamBase::close();
    } catch (...) {
    }
}

// A stall or a failed operation says more than the general message, so it is raised first. The
// general error, with result 0, is left for a missing device or a refused insert.
void CWMDFileOutStream::raiseNotStarted(const char* type) {
    raiseIfFailed(type);
    throw CWMDError(String("Cannot start writing the file onto the device."), String(type), 0, 0,
                    String("unknown file"));
}

// Once the insert has been asked for, waits until WMDM has begun it, so that
// the buffer is not closed before WMDM first looks at it.
bool CWMDFileOutStream::startDeviceInsert() {
    // An ended operation or a closed buffer takes no more bytes, so a write after close ends in
    // raiseNotStarted.
    if (!m_operation || m_operation->isEnded() || !m_wrapper || m_wrapper->isClosed())
        return false;
    if (m_operation->isRunning())
        return true;
    // The insert is asked for once. After a refusal the flag stays false and a later write tries
    // again; after a stalled start it is true, and a later write only waits again.
    if (!m_insertStarted) {
        P<CWMDevice> device = getGlobalInstance<CWMDFileSystem>()->findDevice(m_deviceId);
        if (!device || !device->insert(m_operation.get(), m_devicePath, true, nullptr, true))
            return false;
        m_insertStarted = true;
    }
    CTransferWatch watch(m_operation.get());
    while (!m_operation->isRunning() && !m_operation->isEnded())
        if (!watch.step()) {
            noteStalled();
            return false;
        }
    return m_operation->isRunning();
}

void CWMDFileOutStream::write(const void* data, int32_t count) {
    requireCount(count, data, true, "CWMDFileOutStream::write", this);
    if (!startDeviceInsert())
        raiseNotStarted("CWMDFileOutStream::write");
    {
        // The lock covers the buffer and the counters and is gone before flush, since the transfer
        // needs the same mutex to take the bytes flush waits for.
        CLock lock(m_mutex);
        m_wrapper->write(data, count);
        m_size += count;
        m_position += count;
    }
    flush();
}

int32_t CWMDFileOutStream::writeAndCount(const void* data, int32_t count) {
    write(data, count);
    return count;
}

void CWMDFileOutStream::flush() {
    if (m_operation && !m_operation->isEnded() && m_operation->isRunning()) {
        CTransferWatch watch(m_operation.get());
        for (;;) {
            // The step runs before the lock is taken, and the lock ends with each round, so the
            // buffer stays free for the transfer while this thread waits.
            if (!watch.step()) {
                noteStalled();
                break;
            }
            CLock lock(m_mutex);
            if (m_wrapper->isClosed() || m_wrapper->getSize() == 0 || m_operation->isEnded())
                break;
        }
    }
    raiseIfFailed("CWMDFileOutStream::flush");
}

void CWMDFileOutStream::close() {
    if (m_closingDone)
        return;
    // Set before the work, so that the destructor's close does not repeat a close that raised.
    m_closingDone = true;
    try {
        // Nothing written: the insert starts now, and makes an empty file.
        if (!m_insertStarted && !m_operation->isRunning() && !startDeviceInsert())
            raiseNotStarted("CWMDFileOutStream::close");
        flush();
        {
            CLock lock(m_mutex);
            m_wrapper->close();
        }
        CTransferWatch watch(m_operation.get());
        while (!m_operation->isEnded())
            if (!watch.step()) {
                noteStalled();
                break;
            }
        raiseIfFailed("CWMDFileOutStream::close");
    } catch (...) {
        // Without the cancel, a failed close would leave the insert waiting for bytes that no
        // longer come.
        m_operation->cancel();
        throw;
    }
}

bool CWMDFileOutStream::abandon() {
    m_closingDone = true;
    // Without an insert there is nothing on the device to cancel. The flag set above keeps the
    // destructor's close from starting one for an empty file.
    if (!m_insertStarted)
        return false;
    m_operation->cancel();
    CTransferWatch watch(m_operation.get());
    while (!m_operation->isEnded())
        if (!watch.step())
            return false;
    return m_operation->getResult() == S_OK;
}

void CWMDFileOutStream::setSourceFile(IURI* source) {
    m_wrapper->setSourceURI(source);
    // A null or missing source leaves the announced total size as it was.
    if (!source)
        return;
    P<IFileSystemManager> files = getGlobalInstance<IFileSystemManager>();
    if (!files->fileExists(source))
        return;
    P<IFileObject> file = files->createFileObject(source);
    if (file)
        m_operation->setTotalSize(static_cast<int64_t>(file->getSize()));
}

P<IOutStream> newFileOutStream(IURI* uri, int32_t shareMode, int32_t creation, bool removeOnDestruction) {
    return make<CWMDFileOutStream>(uri, shareMode, creation, removeOnDestruction);
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
