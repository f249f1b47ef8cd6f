// Lends CCachedMemoryBlocks by power-of-two size class: class c serves
// requests of 2^c to 2^(c+1) - 1 bytes with blocks of 2^(c+1) bytes. Requests
// beyond the largest class get an ordinary heap block. Each lent block keeps
// the manager alive; blocks waiting in the free lists do not.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMemoryManager.h"
#include "kivo/IMutex.h"
#include "kivo/P.h"

#include <vector>

namespace kivo {

class CCachedMemoryBlock;

class CMemoryManager : public CObject, public virtual IMemoryManager {
public:
    // The classes that fit a signed 32-bit capacity: 0 to 29.
    static constexpr int32_t kMaxClassCount = 30;

    // classCount from 0 to kMaxClassCount, else CInvalidArgError.
    explicit CMemoryManager(int32_t classCount);
    ~CMemoryManager() override;

    CMemoryManager(const CMemoryManager&) = delete;
    CMemoryManager& operator=(const CMemoryManager&) = delete;

    // A manager of 30 classes.
    static P<CMemoryManager> create();
    // manager itself, or a new manager of 30 classes when it is null.
    static P<IMemoryManager> orOwn(IMemoryManager* manager);

    // A size of 0 takes the smallest class; a negative size raises CInvalidArgError.
    P<IMemoryBlock> allocate(int32_t size) override;
    void purge() override;
    uint32_t getCachedSize() const override;

private:
    friend class CCachedMemoryBlock;

    struct SizeClass {
        P<IMutex> mutex;
        // Last returned first.
        CCachedMemoryBlock* freeList;
    };

    // Takes back a block whose last reference went.
    void giveBack(CCachedMemoryBlock* block);

    // Purges when the counter exceeds it, which 0xFFFFFFFF never allows.
    uint32_t m_cacheLimit;
    // Changed only by interlocked operations, outside the class locks.
    volatile int32_t m_cachedSize;
    std::vector<SizeClass> m_classes;
    int32_t m_classCount;
};

} // namespace kivo
