/*
 * Implements size changes, comparison, editing and streaming on top of the buffer hooks of the
 * subclass. Growth runs from setSize through ensureCapacity to the virtual setCapacity, which may
 * replace m_data, so code that grows the block reads m_data afresh afterwards. Counts are checked
 * before the block is changed, and bad arguments raise CInvalidArgError.
 */
#include "kivo/CMemoryBlockBase.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/IDataInStream.h"
#include "kivo/IDataOutStream.h"

#include <cstring>
#include <typeinfo>

namespace kivo {

namespace {

// The offset of source inside [data, data + size), or -1.
int64_t offsetInside(const void* source, const uint8_t* data, int32_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    if (!data || bytes < data || bytes >= data + size)
        return -1;
    return bytes - data;
}

} // namespace

void CMemoryBlockBase::checkCount(int32_t n, const char* method, const char* argument) const {
    if (n < 0)
        throw CInvalidArgError(String(argument), String(method), nullptr, &typeid(*this));
}

void CMemoryBlockBase::ensureCapacity(int32_t n) {
    checkCount(n, "IMemoryBlock::ensureCapacity", "negative capacity");
    // Capacity only grows here; a smaller n keeps the buffer, so shrinking through setSize does
    // not reallocate.
    if (m_capacity < n)
        setCapacity(n);
}

void CMemoryBlockBase::setSize(int32_t n) {
    checkCount(n, "IMemoryBlock::setSize", "negative size");
    ensureCapacity(n);
    m_size = n;
}

void CMemoryBlockBase::fill(uint8_t value) {
    // A borrowed buffer is replaced by a copy first, so the lender's bytes stay as they are.
    makeOwned();
    if (m_size > 0)
        std::memset(m_data, value, static_cast<size_t>(m_size));
}

int32_t CMemoryBlockBase::compare(const IMemoryBlock* other) const {
    if (!other)
        throw CInvalidArgError(String("no block to compare with"), String("IMemoryBlock::compare"),
                               nullptr, &typeid(*this));
    int32_t otherSize = other->getSize();
    // Size decides before content: 3 bytes against 5 gives -2 whatever they hold. Blocks of equal
    // size compare by unsigned bytes, so 0x80 ranks above 0x7F.
    if (m_size != otherSize)
        return m_size - otherSize;
    const uint8_t* otherData = other->getData();
    for (int32_t i = 0; i < m_size; ++i) {
        if (m_data[i] != otherData[i])
            return m_data[i] < otherData[i] ? -1 : 1;
    }
    return 0;
}

bool CMemoryBlockBase::startsWith(const IMemoryBlock* prefix) const {
    if (!prefix)
        throw CInvalidArgError(String("no prefix block"), String("IMemoryBlock::startsWith"),
                               nullptr, &typeid(*this));
    int32_t prefixSize = prefix->getSize();
    if (m_size < prefixSize)
        return false;
    // An empty prefix matches any block, and the test keeps memcmp away from the null buffer an
    // empty block may have.
    return prefixSize == 0 || std::memcmp(m_data, prefix->getData(), prefixSize) == 0;
}

void CMemoryBlockBase::remove(int32_t position, int32_t n) {
    checkCount(position, "IMemoryBlock::remove", "negative position");
    checkCount(n, "IMemoryBlock::remove", "negative count");
    if (static_cast<int64_t>(position) + n > m_size)
        throw CInvalidArgError(String("range beyond the end of the block"),
                               String("IMemoryBlock::remove"), nullptr, &typeid(*this));
    makeOwned();
    // The ranges may overlap, hence memmove: size 10, position 2 and n 3 move 5 bytes from offset
    // 5 to offset 2 and leave size 7.
    std::memmove(m_data + position, m_data + position + n,
                 static_cast<size_t>(m_size - position - n));
    setSize(m_size - n);
}

void CMemoryBlockBase::append(const IMemoryBlock* other) {
    if (!other)
        throw CInvalidArgError(String("no block to append"), String("IMemoryBlock::append"),
                               nullptr, &typeid(*this));
    append(other->getData(), other->getSize());
}

void CMemoryBlockBase::append(const void* source, int32_t n) {
    checkCount(n, "IMemoryBlock::append", "negative count");
    if (n == 0)
        return;
    // The sum is taken in 64 bits: with 2000000000 bytes held, 200000000 more give 2200000000,
    // above the int32 maximum, and are refused before the size changes.
    if (!source || static_cast<int64_t>(m_size) + n > 0x7FFFFFFF)
        throw CInvalidArgError(String(source ? "block too large" : "no source bytes"),
                               String("IMemoryBlock::append"), nullptr, &typeid(*this));
    int32_t old = m_size;
    // Growing may move the buffer that source points into (a block appended to itself).
    int64_t inside = offsetInside(source, m_data, m_size);
    setSize(old + n);
    // A 4-byte block appended to itself has inside 0: after growing to 8 bytes, the source is the
    // start of the current buffer and fills offsets 4 to 7.
    const uint8_t* from = inside >= 0 ? m_data + inside : static_cast<const uint8_t*>(source);
    std::memmove(m_data + old, from, static_cast<size_t>(n));
}

void CMemoryBlockBase::serialize(IDataOutStream* stream) const {
    stream->writeInt32(m_size);
    stream->write(m_data, m_size);
}

bool CMemoryBlockBase::deserialize(IDataInStream* stream) {
    int32_t n = stream->readInt32();
    // A negative size from the stream is refused here, before any content is read.
    setSize(n);
    stream->readFully(m_data, n);
    return true;
}

void CMemoryBlockBase::copyIn(const void* source, int32_t n, const char* method) {
    checkCount(n, method, "negative count");
    if (!source && n > 0)
        throw CInvalidArgError(String("no source bytes"), String(method), nullptr, &typeid(*this));
    int64_t inside = offsetInside(source, m_data, m_size);
    setSize(n);
    if (n == 0)
        return;
    const uint8_t* from = inside >= 0 ? m_data + inside : static_cast<const uint8_t*>(source);
    std::memmove(m_data, from, static_cast<size_t>(n));
}

} // namespace kivo
