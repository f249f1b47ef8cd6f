// A readable, writable and seekable byte stream over one memory block: the
// working buffer of the other stream classes, which read its bytes back
// through getMemoryBlock. A block given to the constructor is shared, so its
// owner sees every write; writes past the capacity reserve twice the size
// first, keeping appends amortised.
//
// Every operation holds the stream's re-entrant mutex, except flush,
// seekFromEnd and seekRelative (which call locked operations) and
// getMemoryBlock. Once closed the stream refuses to move data, mark or seek
// with CStreamClosedError but still answers its position, size and end test.
// Counts below 0 and writes that would take the block past 2 GB raise
// CInvalidArgError.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/ISeekableIOStream.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableOutStream.h"
#include "kivo/ISeekableStream.h"
#include "kivo/IStreamMarker.h"
#include "kivo/IURI.h"
#include "kivo/P.h"

#include <atomic>
#include <cstdint>

namespace kivo {

class IMemoryManager;

class CMemoryBlock;

class CMemoryIOStream : public CObject,
                        public virtual ISeekableIOStream,
                        public virtual ISeekableInStream,
                        public virtual ISeekableOutStream,
                        public virtual ISeekableStream {
public:
    // The marks of every memory stream; reset accepts those of any memory
    // stream, only their position counts.
    class IMarker : public virtual IStreamMarker {
    public:
        virtual int64_t getPosition() = 0;
    };

    class CMarker : public CObject, public virtual IMarker {
    public:
        explicit CMarker(int64_t position) : m_position(position) {}
        static P<CMarker> create(int64_t position);
        void noop() override {}
        int64_t getPosition() override { return m_position; }

    private:
        const int64_t m_position;
    };

    // A null block gives a new empty one; a given block is shared and read
    // from its first byte. A given URI is cloned.
    CMemoryIOStream(IMemoryBlock* block, IURI* uri);
    ~CMemoryIOStream() override;

    CMemoryIOStream(const CMemoryIOStream&) = delete;
    CMemoryIOStream& operator=(const CMemoryIOStream&) = delete;

    // Without a URI; a null block gives a new empty one.
    static P<CMemoryIOStream> create();
    static P<CMemoryIOStream> create(IMemoryBlock* block);
    static P<CMemoryIOStream> create(CMemoryBlock* block);
    // An empty stream over a block of capacity bytes from manager.
    static P<CMemoryIOStream> createEmpty(IMemoryManager& manager, int32_t capacity);

    // The block itself, not a copy; it stays readable after close.
    P<IMemoryBlock> getMemoryBlock();
    // Size and position back to 0; the capacity is kept for reuse, and a
    // closed stream stays closed.
    void clear();

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readBuffer(void* buffer, int32_t count) override;
    // Short of count bytes: skips to the end, then throws CEndOfStreamError.
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipBytes(int32_t count) override;
    bool isEndOfStream() override;

    // Overwrites the bytes at the position and extends the size past them.
    void write(const void* data, int32_t count) override;
    int32_t writeAndCount(const void* data, int32_t count) override;
    // Nothing is buffered: only checks that the stream is open.
    void flush() override;

    P<IStreamMarker> mark() override;
    void reset(IStreamMarker* marker) override;
    // 0 to the size, both included; anything else raises CInvalidArgError.
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void seekRelative(int64_t delta) override;

private:
    // CStreamClosedError once closed.
    void requireOpen();

    CMutexHolder m_mutex;
    const P<IMemoryBlock> m_block;
    P<IURI> m_uri;
    int64_t m_position;
    // flush reads it without the lock.
    std::atomic<bool> m_closed;
};

} // namespace kivo
