// Lends memory blocks sorted into power-of-two size classes and takes each
// back when its last reference goes, so that the next request of the same
// class reuses the buffer.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IMemoryManager : public virtual IBase {
public:
    // A block whose size is the requested size.
    virtual P<IMemoryBlock> allocate(int32_t size) = 0;
    // Frees every cached block.
    virtual void purge() = 0;
    // The sum of 2^c over the cached blocks, c being each block's size class.
    virtual uint32_t getCachedSize() const = 0;
};

} // namespace kivo
