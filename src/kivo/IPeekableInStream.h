// Look-ahead into an input stream: coming bytes are peeked or searched
// without moving the read position, then given back to the reads or dropped.
// Every input-stream operation of the implementing stream ends a peek, as
// rewindPeek does.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IMemoryBlock.h"

#include <cstdint>

namespace kivo {

class ISignal;

class IPeekableInStream : public virtual IBase {
public:
    // Copies up to count coming bytes from the peek cursor; successive peeks
    // continue where the previous one stopped. Asks the source once, so a
    // source that delivers fewer bytes makes it return fewer.
    virtual int32_t peek(void* buffer, int32_t count) = 0;
    // The stream position of the peek cursor during a peek, else the read position.
    virtual int64_t getPeekPosition() = 0;
    // The offset from the peek cursor of the first occurrence of pattern (at
    // least one byte) within the next maxBytes bytes, or -1, also when cancel
    // is set. The peek ends; the bytes looked at stay for the reads.
    virtual int64_t find(const IMemoryBlock& pattern, int32_t maxBytes, ISignal* cancel) = 0;
    // Ends the peek: the peeked bytes are read again by the next read.
    virtual void rewindPeek() = 0;
    // Ends the peek and drops every byte taken from the source and not yet
    // read, so the next read continues at the source's position.
    virtual void clearPeek() = 0;
};

} // namespace kivo
