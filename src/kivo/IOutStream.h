// A byte stream written at its current position.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IOutStream : public virtual IBase {
public:
    // Writes all count bytes; a closed stream throws CStreamClosedError.
    virtual void write(const void* data, int32_t count) = 0;
};

} // namespace kivo
