// A byte stream written at its current position.
#pragma once

#include "kivo/IStreamBase.h"

#include <cstdint>

namespace kivo {

class IInStream;
class ISignal;

class IOutStream : public virtual IStreamBase {
public:
    // Copies the rest of source into this stream, bufferSize bytes a round,
    // through buffer or, when it is null, a buffer of its own for the call.
    // A source that has nothing yet is asked again every 100 ms; a set
    // cancel signal ends the copy between rounds without an error.
    virtual void copyFrom(IInStream& source, uint8_t* buffer, uint32_t bufferSize, ISignal* cancel);
    // Writes all count bytes; a closed stream throws CStreamClosedError.
    virtual void write(const void* data, int32_t count) = 0;
    // write, then count.
    virtual int32_t writeAndCount(const void* data, int32_t count) = 0;
    // Hands buffered bytes on; a stream without a buffer only checks that it is open.
    virtual void flush() = 0;
};

} // namespace kivo
