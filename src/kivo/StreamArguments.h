// The argument checks of the wrapping streams' reads, skips and writes.
#pragma once

#include "kivo/CInvalidArgError.h"

#include <cstdint>

namespace kivo {

// A negative count, or a null buffer for a positive count where one is
// needed, raises CInvalidArgError naming the argument and the method.
inline void requireCount(int32_t count, const void* buffer, bool needsBuffer, const char* method,
                         const IBase* stream) {
    if (count < 0)
        throw CInvalidArgError(String("count"), String(method), stream);
    if (needsBuffer && count > 0 && !buffer)
        throw CInvalidArgError(String("buffer"), String(method), stream);
}

} // namespace kivo
