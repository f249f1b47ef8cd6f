/*
 * Reads, writes and seeks over one shared memory block, with the position kept here and the end
 * given by the block's current size. Reading and skipping clamp to the bytes left, while write
 * grows the block as needed. The relative seeks and reset work out a target and leave the range
 * check to seek. Locked methods call one another, as reset does seek, so the mutex has to be
 * re-entrant. The block's owner can resize it, so limits are computed afresh at each call.
 */
#include "kivo/CMemoryIOStream.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CLock.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/IMemoryManager.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/Cast.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kivo {

namespace {

constexpr int64_t kLargestBlock = std::numeric_limits<int32_t>::max();

// A negative count would reach memcpy as one of about 4 GB, and a null
// buffer with bytes to move would be written through.
void requireBuffer(const void* buffer, int32_t count, const char* method, const IBase* stream) {
    if (count < 0)
        throw CInvalidArgError(String("count"), String(method), stream);
    if (count > 0 && !buffer)
        throw CInvalidArgError(String("buffer"), String(method), stream);
}

// base + delta, held at the int64 limits: an overflowing target is out of
// range anyway, and seek reports it as such.
int64_t saturatedSum(int64_t base, int64_t delta) {
    int64_t sum;
    // Overflow needs both values to have the same sign, so the sign of delta tells which limit was
    // passed.
    if (__builtin_add_overflow(base, delta, &sum))
        return delta < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return sum;
}

} // namespace

P<CMemoryIOStream::CMarker> CMemoryIOStream::CMarker::create(int64_t position) {
    return make<CMarker>(position);
}

CMemoryIOStream::CMemoryIOStream(IMemoryBlock* block, IURI* uri)
    : m_block(block ? P<IMemoryBlock>(block) : P<IMemoryBlock>(make<CMemoryBlock>())),
      m_uri(uri ? uri->clone() : nullptr), m_position(0), m_closed(false) {}

CMemoryIOStream::~CMemoryIOStream() {}

P<CMemoryIOStream> CMemoryIOStream::create() {
    return make<CMemoryIOStream>(nullptr, nullptr);
}

P<CMemoryIOStream> CMemoryIOStream::create(IMemoryBlock* block) {
    return make<CMemoryIOStream>(block, nullptr);
}

P<CMemoryIOStream> CMemoryIOStream::create(CMemoryBlock* block) {
    return make<CMemoryIOStream>(static_cast<IMemoryBlock*>(block), nullptr);
}

P<CMemoryIOStream> CMemoryIOStream::createEmpty(IMemoryManager& manager, int32_t capacity) {
    P<IMemoryBlock> block = manager.allocate(capacity);
    // The end of the stream is the block's size, so it must be 0 here whatever size allocate gave.
    block->setSize(0);
    return create(block.get());
}

// No lock is needed: m_block is const and keeps its value from construction on.
P<IMemoryBlock> CMemoryIOStream::getMemoryBlock() {
    return m_block;
}

void CMemoryIOStream::clear() {
    CLock lock(m_mutex);
    m_block->setSize(0);
    m_position = 0;
}

void CMemoryIOStream::requireOpen() {
    if (isClosed())
        throw CStreamClosedError();
}

int64_t CMemoryIOStream::getPosition() {
    CLock lock(m_mutex);
    return m_position;
}

int64_t CMemoryIOStream::getSize() {
    CLock lock(m_mutex);
    return m_block->getSize();
}

bool CMemoryIOStream::isClosed() {
    CLock lock(m_mutex);
    return m_closed;
}

void CMemoryIOStream::close() {
    CLock lock(m_mutex);
    m_closed = true;
}

P<IURI> CMemoryIOStream::getURI() {
    CLock lock(m_mutex);
    return m_uri;
}

void CMemoryIOStream::readFully(void* buffer, int32_t count) {
    // With 3 bytes left and count 5, read copies the 3 and moves to the end before this throws.
    if (read(buffer, count) != count)
        throw CEndOfStreamError();
}

int32_t CMemoryIOStream::read(void* buffer, int32_t count) {
    CLock lock(m_mutex);
    requireOpen();
    requireBuffer(buffer, count, "kivo::CMemoryIOStream::read", this);
    // Never negative, even when the block's owner shrank it below the position.
    int64_t available = std::max<int64_t>(0, m_block->getSize() - m_position);
    // n lies between 0 and count, so the narrowing loses nothing; at the end of the stream it is
    // 0, which is returned without an error.
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, available));
    if (n > 0)
        std::memcpy(buffer, m_block->getData() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int32_t CMemoryIOStream::readBuffer(void* buffer, int32_t count) {
    return read(buffer, count);
}

void CMemoryIOStream::skipFully(int32_t count) {
    if (skip(count) != count)
        throw CEndOfStreamError();
}

int32_t CMemoryIOStream::skip(int32_t count) {
    CLock lock(m_mutex);
    requireOpen();
    if (count < 0)
        throw CInvalidArgError(String("count"), String("kivo::CMemoryIOStream::skip"), this);
    int64_t available = std::max<int64_t>(0, m_block->getSize() - m_position);
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, available));
    m_position += n;
    return n;
}

int32_t CMemoryIOStream::skipBytes(int32_t count) {
    return skip(count);
}

bool CMemoryIOStream::isEndOfStream() {
    CLock lock(m_mutex);
    // The test is >= rather than ==, as the block may have been shrunk below the position.
    return m_position >= m_block->getSize();
}

void CMemoryIOStream::write(const void* data, int32_t count) {
    CLock lock(m_mutex);
    requireOpen();
    requireBuffer(data, count, "kivo::CMemoryIOStream::write", this);
    int64_t end = m_position + count;
    // The block counts its bytes in 32 bits; past that the size would wrap.
    if (end > kLargestBlock)
        throw CInvalidArgError(String("count"), String("kivo::CMemoryIOStream::write"), this);
    if (count == 0)
        return;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (m_block->getCapacity() <= end) {
        // Data taken from this block's own bytes must survive the move to a
        // larger buffer.
        const uint8_t* old = m_block->getData();
        int64_t inside = old && source >= old && source < old + m_block->getCapacity() ? source - old : -1;
        // A full block of 100 bytes given 10 more reserves 200, and the second call for 110 then
        // has nothing to do. An empty block doubles to 0, so there the second call does the
        // reserving, as it does when doubling would pass the limit, for instance from 1200000000
        // bytes.
        int64_t doubled = 2 * static_cast<int64_t>(m_block->getSize());
        if (doubled <= kLargestBlock)
            m_block->ensureCapacity(static_cast<int32_t>(doubled));
        m_block->ensureCapacity(static_cast<int32_t>(end));
        if (inside >= 0)
            source = m_block->getData() + inside;
    }
    // The source may overlap the target within the same block, which memcpy does not allow.
    std::memmove(m_block->getData() + m_position, source, static_cast<size_t>(count));
    m_position = end;
    // Overwriting inside the content leaves the size alone: 4 bytes written at position 2 of 10
    // end at 6.
    if (m_position > m_block->getSize())
        m_block->setSize(static_cast<int32_t>(m_position));
}

int32_t CMemoryIOStream::writeAndCount(const void* data, int32_t count) {
    write(data, count);
    return count;
}

void CMemoryIOStream::flush() {
    if (m_closed)
        throw CStreamClosedError();
}

P<IStreamMarker> CMemoryIOStream::mark() {
    CLock lock(m_mutex);
    requireOpen();
    return CMarker::create(m_position);
}

void CMemoryIOStream::reset(IStreamMarker* marker) {
    CLock lock(m_mutex);
    requireOpen();
    if (!marker)
        throw CInvalidArgError(String("marker"), String("kivo::CMemoryIOStream::reset"), this);
    // The mark is tested against the present size: one taken at 50 is refused once the block holds
    // fewer than 50 bytes.
    seek(checkedCast<IMarker>(marker)->getPosition());
}

void CMemoryIOStream::seek(int64_t position) {
    CLock lock(m_mutex);
    requireOpen();
    // The size itself is a valid target, so that the next write appends; going further would leave
    // a gap.
    if (position < 0 || position > m_block->getSize())
        throw CInvalidArgError(String(), String());
    m_position = position;
}

void CMemoryIOStream::seekFromEnd(int64_t offset) {
    // A negative offset goes back from the end: size 100 and offset -10 give 90, while a positive
    // offset is refused by seek.
    seek(saturatedSum(getSize(), offset));
}

void CMemoryIOStream::seekRelative(int64_t delta) {
    seek(saturatedSum(getPosition(), delta));
}

} // namespace kivo
