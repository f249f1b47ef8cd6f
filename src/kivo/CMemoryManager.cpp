/*
 * Keeps freed memory blocks for reuse in one linked free list per size class, each list under its
 * own mutex. allocate picks the class from the highest set bit of the size and pops a block or
 * makes a new one; giveBack pushes a block whose last reference went. An atomic counter shared by
 * all classes moves by 1 << c per block of class c, and purge empties the lists.
 */
#include "kivo/CMemoryManager.h"

#include "kivo/Atomic.h"
#include "kivo/CCachedMemoryBlock.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CLock.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CMutexHolder.h"

#include <typeinfo>

namespace kivo {

CMemoryManager::CMemoryManager(int32_t classCount)
    : m_cacheLimit(0xFFFFFFFFu), m_cachedSize(0), m_classCount(classCount) {
    // Checked before the resize, where a negative count would turn into a huge size_t.
    if (classCount < 0 || classCount > kMaxClassCount)
        throw CInvalidArgError(String("class count outside 0 to 30"),
                               String("CMemoryManager::CMemoryManager"), nullptr,
                               &typeid(CMemoryManager));
    m_classes.resize(static_cast<size_t>(classCount));
    for (SizeClass& sizeClass : m_classes) {
        sizeClass.mutex = createMutex();
        sizeClass.freeList = nullptr;
    }
}

CMemoryManager::~CMemoryManager() {
    purge();
}

P<IMemoryManager> CMemoryManager::orOwn(IMemoryManager* manager) {
    return manager ? P<IMemoryManager>(manager) : P<IMemoryManager>(create());
}

P<CMemoryManager> CMemoryManager::create() {
    return make<CMemoryManager>(30);
}

P<IMemoryBlock> CMemoryManager::allocate(int32_t size) {
    // A size below 1 takes the smallest class as an empty block.
    if (size < 0)
        size = 0;
    // floor(log2 size)
    int32_t c = 0;
    // Size 100 shifts through 50, 25, 12, 6, 3 and 1, so c is 6; sizes 0 and 1 both give 0.
    for (int32_t x = size >> 1; x >= 1; x >>= 1)
        ++c;
    // With 30 classes, sizes from 2^30 up reach c = 30 and end here; a manager of 0 classes sends
    // every request here.
    if (c >= m_classCount)
        return CMemoryBlock::create(size);

    P<CCachedMemoryBlock> block;
    {
        CLock lock(m_classes[c].mutex);
        if (CCachedMemoryBlock* cached = m_classes[c].freeList) {
            block = cached;  // the count goes from 0 to 1
            m_classes[c].freeList = cached->m_next;
            cached->m_next = nullptr;
            cached->setSize(size);
            cached->m_manager = this;
        }
    }
    if (block) {
        // Takes off the same 1 << c that giveBack added for this block.
        atomicSubtract(&m_cachedSize, static_cast<int32_t>(1u << c));
        return block;
    }
    return P<CCachedMemoryBlock>::takeOver(new CCachedMemoryBlock(this, size, c));
}

void CMemoryManager::giveBack(CCachedMemoryBlock* block) {
    int32_t c = block->m_sizeClass;
    {
        CLock lock(m_classes[c].mutex);
        block->m_next = m_classes[c].freeList;
        m_classes[c].freeList = block;
        // Under the lock: once it is unlocked another thread may lend the block again.
        block->m_manager = nullptr;
    }
    atomicAdd(&m_cachedSize, static_cast<int32_t>(1u << c));
    // purge locks each class itself, so it runs after the lock above is released.
    if (getCachedSize() > m_cacheLimit)
        purge();
}

void CMemoryManager::purge() {
    for (int32_t c = 0; c < m_classCount; ++c) {
        CLock lock(m_classes[c].mutex);
        uint32_t freed = 0;
        CCachedMemoryBlock* block = m_classes[c].freeList;
        while (block) {
            // Read before the delete, since the link lives inside the block.
            CCachedMemoryBlock* next = block->m_next;
            delete block;
            freed += 1u << c;
            block = next;
        }
        m_classes[c].freeList = nullptr;
        atomicSubtract(&m_cachedSize, static_cast<int32_t>(freed));
    }
}

uint32_t CMemoryManager::getCachedSize() const {
    return static_cast<uint32_t>(m_cachedSize);
}

} // namespace kivo
