// A stream that moves to any position; which positions it accepts is the class's.
#pragma once

#include "kivo/IResetableStream.h"

#include <cstdint>

namespace kivo {

class ISeekableStream : public virtual IResetableStream {
public:
    virtual void seek(int64_t position) = 0;
    // To size + offset; offsets are zero or negative.
    virtual void seekFromEnd(int64_t offset) = 0;
    // To position + delta.
    virtual void seekRelative(int64_t delta) = 0;
};

} // namespace kivo
