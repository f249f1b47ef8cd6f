// A stream read and written at one position. It derives from the input side
// only and declares the output operations again; a class that is to serve as
// an IOutStream as well implements that interface too, and callers move
// between the views with cast.
#pragma once

#include "kivo/IInStream.h"

#include <cstdint>

namespace kivo {

class IIOStream : public virtual IInStream {
public:
    virtual void write(const void* data, int32_t count) = 0;
    virtual int32_t writeAndCount(const void* data, int32_t count) = 0;
    virtual void flush() = 0;
};

} // namespace kivo
