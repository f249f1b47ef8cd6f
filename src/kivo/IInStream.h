// A byte stream read from its current position.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IInStream : public virtual IBase {
public:
    // Reads exactly count bytes; when the stream ends first it consumes what
    // there is and throws CEndOfStreamError.
    virtual void readFully(void* buffer, int32_t count) = 0;
};

} // namespace kivo
