// An input stream that also reads 32-bit integers, little-endian.
#pragma once

#include "kivo/IInStream.h"

#include <cstdint>

namespace kivo {

class IDataInStream : public virtual IInStream {
public:
    // CEndOfStreamError when the stream ends first.
    virtual int32_t readInt32() = 0;
};

} // namespace kivo
