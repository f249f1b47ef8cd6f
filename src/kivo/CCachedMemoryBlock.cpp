#include "kivo/CCachedMemoryBlock.h"

#include "kivo/CMemoryManager.h"
#include "kivo/Cast.h"

#include <cstring>

namespace kivo {

CCachedMemoryBlock::CCachedMemoryBlock(CMemoryManager* manager, int32_t size, int32_t sizeClass)
    : m_sizeClass(sizeClass), m_manager(manager), m_next(nullptr) {
    m_capacity = static_cast<int32_t>(1u << (sizeClass + 1));
    m_data = new uint8_t[m_capacity];
    m_size = size;
}

CCachedMemoryBlock::~CCachedMemoryBlock() {
    delete[] m_data;
}

void CCachedMemoryBlock::release() const {
    if (!dropReference())
        return;
    if (m_manager) {
        // The manager may be destroyed, and this block with it, when this
        // reference goes: nothing of the block is touched after giveBack.
        P<CMemoryManager> manager = m_manager;
        manager->giveBack(const_cast<CCachedMemoryBlock*>(this));
        return;
    }
    destroyReleased();
}

void CCachedMemoryBlock::setBuffer(uint8_t* data, int32_t capacity, int32_t sizeClass) {
    m_data = data;
    m_capacity = capacity;
    m_sizeClass = sizeClass;
}

void CCachedMemoryBlock::setCapacity(int32_t n) {
    checkCount(n, "IMemoryBlock::setCapacity", "negative capacity");
    if (m_capacity < n) {
        P<IMemoryBlock> fresh = m_manager->allocate(n);
        CCachedMemoryBlock* other = checkedCast<CCachedMemoryBlock>(fresh.get());
        uint8_t* newData = other->m_data;
        int32_t newCapacity = other->m_capacity;
        int32_t newClass = other->m_sizeClass;
        other->setBuffer(m_data, m_capacity, m_sizeClass);
        other->setSize(m_size);
        if (m_size > 0)
            std::memcpy(newData, m_data, static_cast<size_t>(m_size));
        setBuffer(newData, newCapacity, newClass);
        // Dropping fresh carries the old buffer back to the free list of its class.
    }
    if (n < m_size)
        m_size = n;
}

void CCachedMemoryBlock::assign(const void* source, int32_t n) {
    copyIn(source, n, "IMemoryBlock::assign");
}

} // namespace kivo
