/*
 * Keeps the queued bytes as a list of blocks plus an offset into the first one. write and
 * appendBlock add a block at the back; the reads and skips go through takeFront, which copies or
 * drops bytes and removes a block once it is used up. The block list, m_size and m_readOffset
 * describe the same bytes, so they must change together.
 */
#include "kivo/CBufferedIOStream.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryManager.h"
#include "kivo/IURI.h"
#include "kivo/StreamArguments.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kivo {

CBufferedIOStream::CBufferedIOStream(IMemoryManager* manager)
    : m_open(true), m_size(0), m_readOffset(0),
      m_memoryManager(CMemoryManager::orOwn(manager)) {}

CBufferedIOStream::CBufferedIOStream() : CBufferedIOStream(nullptr) {}

CBufferedIOStream::~CBufferedIOStream() {
    m_blocks.clear();
}

void CBufferedIOStream::requireRoom(int64_t count, const char* method) {
    // The sum is formed in 64 bits and cannot wrap: 2147483647 bytes held plus 1 gives 2147483648,
    // which is refused.
    if (m_size + count > std::numeric_limits<int32_t>::max())
        throw CInvalidArgError(String("count"), String(method), this);
}

void CBufferedIOStream::appendBlock(IMemoryBlock* block) {
    if (!block)
        throw CInvalidArgError(String("block"), String("kivo::CBufferedIOStream::appendBlock"), this);
    int32_t size = block->getSize();
    if (size == 0)
        return;
    // Checked before the list is touched, so a refused block leaves the queue as it was.
    requireRoom(size, "kivo::CBufferedIOStream::appendBlock");
    m_blocks.push_back(block);
    m_size += size;
}

void CBufferedIOStream::clear() {
    m_blocks.clear();
    m_size = 0;
    m_readOffset = 0;
}

// Works block by block. With blocks of 4 and 6 bytes, offset 1 and size 9, taking 5 copies 3 bytes
// and removes the first block, then copies 2 and leaves offset 2 and size 4.
void CBufferedIOStream::takeFront(uint8_t* buffer, int32_t count) {
    // Without this limit the loop would ask an emptied list for its front.
    count = std::min(count, m_size);
    while (count > 0) {
        IMemoryBlock& first = *m_blocks.front();
        int32_t chunk = std::min(count, first.getSize() - m_readOffset);
        if (buffer) {
            std::memcpy(buffer, first.getData() + m_readOffset, static_cast<size_t>(chunk));
            buffer += chunk;
        }
        m_readOffset += chunk;
        if (m_readOffset >= first.getSize()) {
            m_blocks.pop_front();
            m_readOffset = 0;
        }
        m_size -= chunk;
        count -= chunk;
    }
}

int64_t CBufferedIOStream::getPosition() {
    return 0;
}

int64_t CBufferedIOStream::getSize() {
    return m_size;
}

bool CBufferedIOStream::isClosed() {
    return !m_open;
}

void CBufferedIOStream::close() {
    m_open = false;
}

P<IURI> CBufferedIOStream::getURI() {
    return nullptr;
}

void CBufferedIOStream::readFully(void* buffer, int32_t count) {
    requireCount(count, buffer, true, "kivo::CBufferedIOStream::readFully", this);
    // Decided before takeFront lowers m_size: after taking 3 of 3 bytes, a later test would
    // compare 3 with 0 and throw.
    bool wantsMore = count > m_size;
    takeFront(static_cast<uint8_t*>(buffer), count);
    if (wantsMore)
        throw CEndOfStreamError();
}

int32_t CBufferedIOStream::read(void* buffer, int32_t count) {
    requireCount(count, buffer, true, "kivo::CBufferedIOStream::read", this);
    // A short or empty queue gives a smaller count, down to 0, without waiting or throwing.
    int32_t n = std::min(count, m_size);
    takeFront(static_cast<uint8_t*>(buffer), n);
    return n;
}

int32_t CBufferedIOStream::readBuffer(void* buffer, int32_t count) {
    return read(buffer, count);
}

void CBufferedIOStream::skipFully(int32_t count) {
    requireCount(count, nullptr, false, "kivo::CBufferedIOStream::skipFully", this);
    bool wantsMore = count > m_size;
    takeFront(nullptr, count);
    if (wantsMore)
        throw CEndOfStreamError();
}

int32_t CBufferedIOStream::skip(int32_t count) {
    requireCount(count, nullptr, false, "kivo::CBufferedIOStream::skip", this);
    int32_t n = std::min(count, m_size);
    takeFront(nullptr, n);
    return n;
}

int32_t CBufferedIOStream::skipBytes(int32_t count) {
    return skip(count);
}

bool CBufferedIOStream::isEndOfStream() {
    return !m_open && m_size == 0;
}

void CBufferedIOStream::write(const void* data, int32_t count) {
    requireCount(count, data, true, "kivo::CBufferedIOStream::write", this);
    // Leaving here keeps empty blocks out of the list.
    if (count == 0)
        return;
    requireRoom(count, "kivo::CBufferedIOStream::write");
    P<IMemoryBlock> block = m_memoryManager->allocate(count);
    std::memcpy(block->getData(), data, static_cast<size_t>(count));
    // Queued only once it is filled, so an allocation that throws changes nothing.
    m_blocks.push_back(block);
    m_size += count;
}

int32_t CBufferedIOStream::writeAndCount(const void* data, int32_t count) {
    write(data, count);
    return count;
}

void CBufferedIOStream::flush() {}

} // namespace kivo
