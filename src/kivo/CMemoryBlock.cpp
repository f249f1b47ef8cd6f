/*
 * Manages the heap buffer behind a memory block, owned or borrowed. Buffer changes go through
 * setCapacity, which the constructor and makeOwned also reach and which leaves the block owning
 * its buffer.
 */
#include "kivo/CMemoryBlock.h"

#include <algorithm>
#include <cstring>

namespace kivo {

CMemoryBlock::CMemoryBlock(int32_t size, const void* data) : m_owned(true) {
    checkCount(size, "CMemoryBlock::CMemoryBlock", "negative size");
    if (size == 0)
        return;
    setSize(size);
    if (data)
        std::memcpy(m_data, data, static_cast<size_t>(size));
}

CMemoryBlock::~CMemoryBlock() {
    if (m_owned)
        delete[] m_data;
}

P<CMemoryBlock> CMemoryBlock::create(int32_t size) {
    return make<CMemoryBlock>(size);
}

P<CMemoryBlock> CMemoryBlock::create(int32_t size, const void* data) {
    return make<CMemoryBlock>(size, data);
}

void CMemoryBlock::setCapacity(int32_t n) {
    checkCount(n, "IMemoryBlock::setCapacity", "negative capacity");
    // Allocating before anything changes means a failed allocation leaves the block as it was.
    uint8_t* fresh = n > 0 ? new uint8_t[n] : nullptr;
    m_size = std::min(m_size, n);
    if (m_size > 0)
        std::memcpy(fresh, m_data, static_cast<size_t>(m_size));
    if (m_owned)
        delete[] m_data;
    m_data = fresh;
    m_capacity = n;
    m_owned = true;
    m_keeper = nullptr;
}

void CMemoryBlock::assign(const void* source, int32_t n) {
    copyIn(source, n, "IMemoryBlock::assign");
}

void CMemoryBlock::makeOwned() {
    // Setting the same capacity again copies the borrowed bytes into a buffer of the block's own.
    if (!m_owned)
        setCapacity(m_capacity);
}

} // namespace kivo
