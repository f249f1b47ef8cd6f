// A byte stream read from its current position.
#pragma once

#include "kivo/IStreamBase.h"

#include <cstdint>

namespace kivo {

class IOutStream;
class ISignal;

class IInStream : public virtual IStreamBase {
public:
    // Copies the rest of this stream into target, bufferSize bytes a round,
    // through buffer or, when it is null, a buffer of its own for the call.
    // A set cancel signal ends the copy between rounds without an error.
    virtual void copyTo(IOutStream& target, uint8_t* buffer, uint32_t bufferSize, ISignal* cancel);
    // Reads exactly count bytes; when the stream ends first it consumes what
    // there is and throws CEndOfStreamError.
    virtual void readFully(void* buffer, int32_t count) = 0;
    // Reads up to count bytes; 0 at the end of the stream.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    // read under a second name.
    virtual int32_t readBuffer(void* buffer, int32_t count) = 0;
    // Skips count bytes; what a stream does with fewer left is its own.
    virtual void skipFully(int32_t count) = 0;
    // Skips up to count bytes, never past the end; returns the bytes skipped.
    virtual int32_t skip(int32_t count) = 0;
    // skip under a second name.
    virtual int32_t skipBytes(int32_t count) = 0;
    // The position has reached the size.
    virtual bool isEndOfStream() = 0;
};

} // namespace kivo
