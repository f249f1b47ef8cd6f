/*
 * Delivers the bytes of one device object in sequence through a private connection that the
 * constructor opens step by step, from device to content to resources to stream. Reads go through
 * take and skips through drop, and both draw on readChunk and the cache. m_position counts what
 * the caller has consumed, while the device stream stands ahead of it by the bytes in the cache.
 * The device stream is never moved back, so bytes fetched but not delivered have to end up in the
 * cache. Releasing the device stream is also what marks the object as closed.
 */
#include "kivo/imaging/win32/CWpdFileInStream.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/IFileObject.h"
#include "kivo/StreamArguments.h"
#include "kivo/StdWString.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <algorithm>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::TComPointer;

CWpdFileInStream::CWpdFileInStream(const IURI* uri, int32_t)
    : m_size(0), m_position(0), m_cache(make<CBufferedIOStream>()) {
    P<IImaging> imaging = getGlobalInstance<IImaging>();
    m_systemURI = imaging->convertToSystemURI(uri, true);
    if (!m_systemURI)
        throw CFileNotFoundError(uri);
    // Both forms are worked out while opening, so getURI only has to choose between them.
    m_humanReadableURI = imaging->convertToHumanReadableURI(m_systemURI, true);
    P<IFileObject> object = imaging->createFileObject(m_systemURI);
    if (!object || object->isFolder())
        throw CFileNotFoundError(uri);
    m_size = static_cast<int64_t>(object->getSize());
    // The fragment of the system form carries the device id; the object id is taken from the same
    // URI.
    m_deviceId = m_systemURI->getFragment();
    m_objectId = getObjectIdFromURI(m_systemURI);

    KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDevice, IID_IPortableDevice,
                                                          m_device.receiveVoid()),
                   "could not create portable device for file transfer");
    {
        TComPointer<IPortableDeviceValues> client(createClientInformation());
        KIVO_WPD_CHECK(m_device->Open(wideOf(m_deviceId).c_str(), client.get()),
                       "could not open device for file transfer");
    }
    KIVO_WPD_CHECK(m_device->Content(m_content.receive()), "could not create device content for file transfer");
    KIVO_WPD_CHECK(m_content->Transfer(m_resources.receive()), "could not create device resources for file transfer");
    DWORD optimalSize = 0;
    KIVO_WPD_CHECK(m_resources->GetStream(wideOf(m_objectId).c_str(), WPD_RESOURCE_DEFAULT, STGM_READ, &optimalSize,
                                          m_deviceStream.receive()),
                   "could not create stream for file transfer");
    // Has to follow GetStream, which fills in optimalSize. The cap keeps the size within the
    // int32_t that the block and the cache calls use.
    m_chunk = CMemoryBlock::create(static_cast<int32_t>(std::min<DWORD>(optimalSize, INT32_MAX)));
    // An object that does not report its size still has data; the stream knows how much.
    if (m_size < 0) {
        // Zeroed so that the test of pwcsName below also holds when Stat fails. In that case
        // m_size stays negative: read and skip then return 0 and isEndOfStream is true from the
        // start, while readFully and skipFully still work because they do not consult the size.
        STATSTG stat = {};
        if (m_deviceStream->Stat(&stat, STATFLAG_NONAME) == S_OK)
            m_size = static_cast<int64_t>(stat.cbSize.QuadPart);
        if (stat.pwcsName)
            CoTaskMemFree(stat.pwcsName);
    }
}

CWpdFileInStream::~CWpdFileInStream() {
    releaseDevice();
}

void CWpdFileInStream::releaseDevice() {
    // Released in the reverse order of opening. Position, size and both URIs stay, so their
    // getters still answer after closing.
    m_deviceStream.reset();
    m_resources.reset();
    m_content.reset();
    m_device.reset();
}

int64_t CWpdFileInStream::getPosition() {
    return m_position;
}

int64_t CWpdFileInStream::getSize() {
    return m_size;
}

bool CWpdFileInStream::isClosed() {
    return !m_deviceStream;
}

// Releasing the last reference ends the connection; Close is not needed.
void CWpdFileInStream::close() {
    releaseDevice();
}

P<IURI> CWpdFileInStream::getURI() {
    // The flag is asked on each call, so the answer can change during the life of the stream.
    return getGlobalInstance<IImaging>()->getRegistrationFlag() ? m_humanReadableURI : m_systemURI;
}

void CWpdFileInStream::requireOpen() {
    if (!m_deviceStream)
        throw CStreamClosedError();
}

uint32_t CWpdFileInStream::readChunk(uint8_t* target) {
    ULONG chunkSize = static_cast<ULONG>(m_chunk->getSize());
    ULONG count = 0;
    KIVO_WPD_CHECK(m_deviceStream->Read(target, chunkSize, &count), "error reading from wpd stream");
    // target must have room for a whole chunk, however few bytes are still missing. The cap keeps
    // a larger reported count from running past that room.
    return std::min(count, chunkSize);
}

// Each device read asks a whole chunk, whatever is missing. A chunk size
// of 0 asks nothing: a read of nothing would never end.
void CWpdFileInStream::fillCache(int32_t count) {
    if (m_chunk->getSize() <= 0)
        return;
    auto chunk = static_cast<uint8_t*>(m_chunk->getData());
    // A short read just leads to another one. With chunks of 4096 and a count of 5000, two full
    // reads leave 8192 bytes in the cache. The end of the data is not reported from here, so
    // callers compare the cache size themselves.
    while (m_cache->getSize() < count) {
        uint32_t read = readChunk(chunk);
        if (read == 0)
            return;
        m_cache->write(chunk, static_cast<int32_t>(read));
    }
}

// Whole chunks go straight into the caller's buffer while the cache is
// empty; only the rest passes through the cache.
bool CWpdFileInStream::take(uint8_t* buffer, int32_t count) {
    const int32_t chunkSize = m_chunk->getSize();
    int32_t direct = 0;
    try {
        // Cached bytes come before anything still on the device, so the direct path is open only
        // while the cache is empty. With chunks of 1000 and a count of 2500, two full reads put
        // 2000 bytes into the buffer, then one chunk goes to the cache, which gives 500 and keeps
        // 500.
        if (m_cache->getSize() == 0 && chunkSize > 0) {
            // Tested again after each read, since a short read moves the target by less than a
            // chunk and the next one still needs room for a full chunk.
            while (count - direct >= chunkSize) {
                uint32_t read = readChunk(buffer + direct);
                if (read == 0)
                    break;
                direct += static_cast<int32_t>(read);
            }
        }
        fillCache(count - direct);
    } catch (...) {
        // The direct bytes have already left the device stream; without this the next read would
        // miss them.
        putBack(buffer, direct);
        throw;
    }
    if (m_cache->getSize() < count - direct) {
        putBack(buffer, direct);
        return false;
    }
    m_cache->readFully(buffer + direct, count - direct);
    return true;
}

void CWpdFileInStream::putBack(const uint8_t* bytes, int32_t count) {
    if (count <= 0)
        return;
    // The cache appends at its end, so its content is taken out and written again behind the
    // returned bytes. With 2000 direct bytes and 300 held, it ends with 2300 in object order.
    std::vector<uint8_t> held(static_cast<size_t>(m_cache->getSize()));
    if (!held.empty())
        m_cache->readFully(held.data(), static_cast<int32_t>(held.size()));
    m_cache->write(bytes, count);
    if (!held.empty())
        m_cache->write(held.data(), static_cast<int32_t>(held.size()));
}

int32_t CWpdFileInStream::drop(int32_t count) {
    int32_t dropped = 0;
    while (dropped < count) {
        if (m_cache->getSize() == 0) {
            // Asking for one byte brings in one chunk at a time, so a long skip does not pile up
            // in the cache.
            fillCache(1);
            if (m_cache->getSize() == 0)
                break;
        }
        int32_t step = static_cast<int32_t>(std::min<int64_t>(count - dropped, m_cache->getSize()));
        m_cache->skipFully(step);
        dropped += step;
        // Moves along with each step, so when the data end early the position stays where they
        // ended, unlike in a failed read.
        m_position += step;
    }
    return dropped;
}

void CWpdFileInStream::readFully(void* buffer, int32_t count) {
    requireOpen();
    requireCount(count, buffer, true, "CWpdFileInStream::readFully", this);
    if (count <= 0)
        return;
    if (!take(static_cast<uint8_t*>(buffer), count))
        throw CError(String("could not read any more data from wpf stream"));
    m_position += count;
}

int32_t CWpdFileInStream::read(void* buffer, int32_t count) {
    requireOpen();
    requireCount(count, buffer, true, "CWpdFileInStream::read", this);
    // The difference is negative when the size is unknown or readFully has gone past the reported
    // size; the lower bound turns that into 0. With size 1000 and position 950, a count of 100
    // becomes 50.
    int32_t wanted = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, m_size - m_position)));
    if (wanted == 0)
        return 0;
    if (!take(static_cast<uint8_t*>(buffer), wanted))
        throw CEndOfStreamError(getURI());
    m_position += wanted;
    return wanted;
}

int32_t CWpdFileInStream::readBuffer(void* buffer, int32_t count) {
    return read(buffer, count);
}

void CWpdFileInStream::skipFully(int32_t count) {
    requireOpen();
    requireCount(count, nullptr, false, "CWpdFileInStream::skipFully", this);
    if (count > 0 && drop(count) < count)
        throw CEndOfStreamError(getURI());
}

int32_t CWpdFileInStream::skip(int32_t count) {
    requireOpen();
    requireCount(count, nullptr, false, "CWpdFileInStream::skip", this);
    int32_t wanted = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, m_size - m_position)));
    if (wanted > 0 && drop(wanted) < wanted)
        throw CEndOfStreamError(getURI());
    return wanted;
}

int32_t CWpdFileInStream::skipBytes(int32_t count) {
    return skip(count);
}

bool CWpdFileInStream::isEndOfStream() {
    // Judged by the reported size alone, without asking the device, so it also answers on a closed
    // stream.
    return m_position >= m_size;
}

} // namespace win32
} // namespace imaging
} // namespace kivo
