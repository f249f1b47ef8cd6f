// Memory-block exports: a host makes a block from bytes and reads it back.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/IMemoryBlock.h"

#include <cstring>

using namespace kivo;
using namespace kivo::capi;

extern "C" {

// Gives a host blocks of bytes behind handles, made from a pointer and a size and read back by
// copy or through a raw pointer. To copy, a host calls getSize first and brings a buffer of that
// length, because getData is not told how long the buffer is.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MemoryBlock_create1(const void* data, int size) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        return toHandle(CMemoryBlock::create(size, data));
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MemoryBlock_create(void) {
    // No frame is needed here, since the export it calls has one.
    return KIVO_MemoryBlock_create1(nullptr, 0);
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_MemoryBlock_getData(KIVO_HANDLE block, void* destination) {
    return guarded<KIVO_BOOL>(0, [&] {
        P<IMemoryBlock> memory = objectOf<IMemoryBlock>(block);
        int32_t size = memory->getSize();
        // An empty block succeeds before the destination is looked at, so null is accepted there.
        if (size == 0)
            return toBool(true);
        if (!destination)
            throw CInvalidArgError(String("no destination for the bytes"),
                                   String("KIVO_MemoryBlock_getData"));
        // Writes the whole block: a block of 16 bytes needs room for 16.
        std::memcpy(destination, memory->getData(), static_cast<size_t>(size));
        return toBool(true);
    });
}

KIVO_API void* KIVO_CALL KIVO_MemoryBlock_getRawData(KIVO_HANDLE block) {
    return guarded<void*>(nullptr, [&] {
        // This is the block's own pointer, not a copy.
        return static_cast<void*>(objectOf<IMemoryBlock>(block)->getData());
    });
}

// A 0 means an empty block or a failure.
KIVO_API int KIVO_CALL KIVO_MemoryBlock_getSize(KIVO_HANDLE block) {
    return guarded<int>(0, [&] {
        return static_cast<int>(objectOf<IMemoryBlock>(block)->getSize());
    });
}

} // extern "C"
