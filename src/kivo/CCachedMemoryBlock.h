// A memory block whose buffer a CMemoryManager lends: a whole size class
// (capacity 2^(class + 1)), handed back to the manager's free list instead
// of freed when the last reference goes. It never shrinks its buffer.
#pragma once

#include "kivo/CMemoryBlockBase.h"
#include "kivo/P.h"

namespace kivo {

class CMemoryManager;

class CCachedMemoryBlock : public CMemoryBlockBase {
public:
    // Lent by manager (a reference is taken): a fresh buffer of
    // 2^(sizeClass + 1) bytes, not cleared, of which size are in use.
    CCachedMemoryBlock(CMemoryManager* manager, int32_t size, int32_t sizeClass);
    ~CCachedMemoryBlock() override;

    CCachedMemoryBlock(const CCachedMemoryBlock&) = delete;
    CCachedMemoryBlock& operator=(const CCachedMemoryBlock&) = delete;

    // The last release gives a lent block back to its manager, which keeps it
    // with a count of 0 until it lends it again.
    void release() const override;

    // Replaces buffer, capacity and class without freeing or copying anything.
    virtual void setBuffer(uint8_t* data, int32_t capacity, int32_t sizeClass);

    // Growing moves the contents into a block of the needed class from the
    // manager and sends the old buffer back to its free list; CCastError when
    // the capacity lies beyond the largest class.
    void setCapacity(int32_t n) override;
    void assign(const void* source, int32_t n) override;
    // The buffer is always the block's own while it is in use.
    void makeOwned() override {}

    int32_t getSizeClass() const { return m_sizeClass; }

private:
    friend class CMemoryManager;

    int32_t m_sizeClass;
    // The lending manager while in use; null while waiting in a free list.
    P<CMemoryManager> m_manager;
    // The next block of the same free list; null while in use.
    CCachedMemoryBlock* m_next;
};

} // namespace kivo
