// A first-in, first-out byte queue with the faces of an input and an output
// stream: writes append at the back, reads and skips take from the front
// and forget. Each write copies its bytes into one block of its own length
// from the memory manager; appendBlock queues a caller's block without
// copying. There is no position (always 0) and no resource.
//
// Closing only marks the end for the reader: a closed queue still hands out
// what it holds and still accepts writes, and it is at its end once it is
// closed and empty.
//
// No lock: an owner that shares one queue between threads serialises every
// call itself. Derived classes build on the members below.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IInStream.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/IMemoryManager.h"
#include "kivo/IOutStream.h"
#include "kivo/P.h"

#include <cstdint>
#include <list>

namespace kivo {

class CBufferedIOStream : public virtual IInStream, public virtual IOutStream, public CObject {
public:
    // A null manager gives the stream one of its own.
    explicit CBufferedIOStream(IMemoryManager* manager);
    CBufferedIOStream();
    ~CBufferedIOStream() override;

    CBufferedIOStream(const CBufferedIOStream&) = delete;
    CBufferedIOStream& operator=(const CBufferedIOStream&) = delete;

    // Queues block itself, read in place later: its owner must not change it
    // meanwhile. An empty block is ignored; a null one raises CInvalidArgError.
    virtual void appendBlock(IMemoryBlock* block);
    // Drops every byte held; a closed stream stays closed.
    virtual void clear();

    int64_t getPosition() override;
    // The bytes held.
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    // Short of count bytes: takes what is held, then throws CEndOfStreamError.
    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readBuffer(void* buffer, int32_t count) override;
    // Short of count bytes: drops what is held, then throws CEndOfStreamError.
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipBytes(int32_t count) override;
    // Closed and empty: an open queue may still receive bytes.
    bool isEndOfStream() override;

    void write(const void* data, int32_t count) override;
    int32_t writeAndCount(const void* data, int32_t count) override;
    // Nothing to hand on.
    void flush() override;

protected:
    // Takes count bytes, at most the size, from the front into buffer, or
    // drops them when buffer is null.
    void takeFront(uint8_t* buffer, int32_t count);
    // Raises CInvalidArgError when count more bytes would not fit the size.
    void requireRoom(int64_t count, const char* method);

    bool m_open;
    // The sum of the block sizes minus the read offset.
    int32_t m_size;
    // The next unread byte in the first block, always below its size.
    int32_t m_readOffset;
    // In the order added; none is empty.
    std::list<P<IMemoryBlock>> m_blocks;
    P<IMemoryManager> m_memoryManager;
};

} // namespace kivo
