// A memory block with a buffer on the heap, allocated to exactly the
// capacity asked for: growing past the capacity reallocates and copies.
#pragma once

#include "kivo/CMemoryBlockBase.h"
#include "kivo/P.h"

namespace kivo {

class CMemoryBlock : public CMemoryBlockBase {
public:
    // An owned block of size bytes, copied from data unless it is null (the
    // bytes are then not written); size 0 gives an empty block without buffer.
    explicit CMemoryBlock(int32_t size = 0, const void* data = nullptr);
    ~CMemoryBlock() override;

    CMemoryBlock(const CMemoryBlock&) = delete;
    CMemoryBlock& operator=(const CMemoryBlock&) = delete;

    static P<CMemoryBlock> create(int32_t size);
    static P<CMemoryBlock> create(int32_t size, const void* data);

    // Reallocates to exactly n bytes, keeping the first min(size, n).
    void setCapacity(int32_t n) override;
    void assign(const void* source, int32_t n) override;
    void makeOwned() override;

private:
    // Keeps a borrowed buffer alive; null while the block owns its buffer.
    P<IBase> m_keeper;
    bool m_owned;
};

} // namespace kivo
