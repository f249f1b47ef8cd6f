/*
 * Serves reads and skips from the front of a buffer that a device transfer fills. Each checks its
 * count, waits until the buffer holds enough or nothing more will come, and then takes the bytes
 * under the mutex. The wait starts the device read when data is first missing; it does not raise
 * for missing data itself, but leaves that to the take that follows.
 */
#include "kivo/filesystem/wmd/win32/CWMDFileInStream.h"

#include "kivo/CError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/IFileObject.h"
#include "kivo/StreamArguments.h"
#include "kivo/filesystem/wmd/win32/CTransferWatch.h"
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

#include <algorithm>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

const char* const kNoMoreData = "could not read any more data from WMD stream";

} // namespace

CWMDFileInStream::CWMDFileInStream(IURI* uri, int32_t) : CWMDFileStreamBase(uri), m_readStarted(false) {
    P<IFileObject> file = getGlobalInstance<CWMDFileSystem>()->createFileObject(m_uri.get());
    if (!file)
        throw CFileNotFoundError(m_uri.get());
    m_size = static_cast<int64_t>(file->getSize());
    resetReadOperation(&m_operation, m_buffer.get(), m_mutex);
}

CWMDFileInStream::~CWMDFileInStream() {
    // An exception leaving a destructor would end the program, so a failing close is swallowed.
    try {
        CWMDFileStreamBase::close();
    } catch (...) {
    }
}

bool CWMDFileInStream::startDeviceRead() {
    if (!m_operation || m_operation->isEnded() || m_operation->isRunning() || m_readStarted)
        return false;
    // Set before the device is looked up, so a failed lookup counts as the one attempt and later
    // calls return false at once.
    m_readStarted = true;
    P<CWMDevice> device = getGlobalInstance<CWMDFileSystem>()->findDevice(m_deviceId);
    if (!device)
        return false;
    if (device->read(m_operation.get(), m_devicePath, nullptr, isThreaded()))
        return true;
    // The device cancels a read that does not begin within 30 s: that is a
    // stall to report, not a file without data.
    if (m_operation->isCancelled())
        noteStalled();
    return false;
}

void CWMDFileInStream::waitForData(int64_t count) {
    if (!m_operation)
        return;
    // The lock lasts only for the size query. Holding it through a wait step would keep the
    // transfer from appending the data waited for.
    auto held = [this]() {
        CLock lock(m_mutex);
        return m_buffer->getSize();
    };
    int64_t missing = count - held();
    CTransferWatch watch(m_operation.get());
    while (missing >= 1) {
        // Bytes may still be missing here; take decides whether a shorter result will do or an
        // error is due.
        if (m_operation->isEnded())
            return;
        if (!m_operation->isRunning()) {
            // Started once only: a read that neither runs nor ends brings nothing.
            if (!startDeviceRead())
                return;
            // The state is tested again before any wait step, since the read may already have
            // ended by the time its start returns.
            continue;
        }
        if (!watch.step()) {
            noteStalled();
            return;
        }
        missing = count - held();
    }
}

int32_t CWMDFileInStream::take(void* buffer, int32_t count, bool exact) {
    CLock lock(m_mutex);
    int32_t held = static_cast<int32_t>(std::min<int64_t>(m_buffer->getSize(), count));
    if (held < count) {
        // The transfer's own failure comes before the general message. Without one, 40 bytes held
        // for a count of 100 give 40, or an error when exact.
        raiseIfFailed("CWMDFileInStream::read");
        if (exact || held == 0)
            throw CError(String(kNoMoreData));
        count = held;
    }
    if (buffer)
        m_buffer->readFully(buffer, count);
    else
        m_buffer->skipFully(count);
    m_position += count;
    return count;
}

void CWMDFileInStream::readFully(void* buffer, int32_t count) {
    requireCount(count, buffer, true, "CWMDFileInStream::readFully", this);
    if (count == 0)
        return;
    waitForData(count);
    take(buffer, count, true);
}

int32_t CWMDFileInStream::read(void* buffer, int32_t count) {
    requireCount(count, buffer, true, "CWMDFileInStream::read", this);
    // With a size of 1000 and a position of 900, a count of 200 becomes 100. At or past the end it
    // is 0, and the device is not touched.
    int32_t wanted = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, m_size - m_position)));
    if (wanted == 0)
        return 0;
    waitForData(wanted);
    return take(buffer, wanted, false);
}

int32_t CWMDFileInStream::readBuffer(void* buffer, int32_t count) {
    return read(buffer, count);
}

void CWMDFileInStream::skipFully(int32_t count) {
    requireCount(count, nullptr, false, "CWMDFileInStream::skipFully", this);
    if (count == 0)
        return;
    waitForData(count);
    take(nullptr, count, true);
}

int32_t CWMDFileInStream::skip(int32_t count) {
    requireCount(count, nullptr, false, "CWMDFileInStream::skip", this);
    // Same bound as in read, so a skip near the end is shortened rather than refused.
    int32_t wanted = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, m_size - m_position)));
    if (wanted == 0)
        return 0;
    waitForData(wanted);
    return take(nullptr, wanted, false);
}

int32_t CWMDFileInStream::skipBytes(int32_t count) {
    return skip(count);
}

bool CWMDFileInStream::isEndOfStream() {
    return m_position >= m_size;
}

P<IInStream> newFileInStream(IURI* uri, int32_t shareMode) {
    return make<CWMDFileInStream>(uri, shareMode);
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
