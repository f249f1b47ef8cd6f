// An output stream that also writes 32-bit integers, little-endian.
#pragma once

#include "kivo/IOutStream.h"

#include <cstdint>

namespace kivo {

class IDataOutStream : public virtual IOutStream {
public:
    virtual void writeInt32(int32_t value) = 0;
};

} // namespace kivo
