// An input stream with look-ahead over any source. Peeked bytes wait in a
// memory stream whose position is the peek cursor while a peek goes on; the
// peek start remembers the read position meanwhile. The look-ahead buffer
// and the search's scratch blocks come from a memory manager of the
// stream's own, so repeated peeks of similar sizes reuse their memory.
//
// No lock of its own: one reader at a time.
#pragma once

#include "kivo/CMemoryIOStream.h"
#include "kivo/CObject.h"
#include "kivo/IInStream.h"
#include "kivo/IMemoryManager.h"
#include "kivo/IPeekableInStream.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class CPeekableInStream : public CObject, public virtual IInStream, public virtual IPeekableInStream {
public:
    // A null source raises CInvalidArgError.
    explicit CPeekableInStream(IInStream* source);
    ~CPeekableInStream() override;

    CPeekableInStream(const CPeekableInStream&) = delete;
    CPeekableInStream& operator=(const CPeekableInStream&) = delete;

    static P<CPeekableInStream> create(IInStream* source);

    int32_t peek(void* buffer, int32_t count) override;
    int64_t getPeekPosition() override;
    // Peeks until maxBytes bytes are held or the source has no more to give
    // right now, so a source that delivers in pieces is searched as far.
    int64_t find(const IMemoryBlock& pattern, int32_t maxBytes, ISignal* cancel) override;
    void rewindPeek() override;
    void clearPeek() override;

    // The read position.
    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    // Closes the source; bytes still in the look-ahead stay readable.
    void close() override;
    P<IURI> getURI() override;

    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readBuffer(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipBytes(int32_t count) override;
    bool isEndOfStream() override;

private:
    enum class SourceCall { read, readBuffer, readFully, skip, skipBytes, skipFully };

    static const char* methodOf(SourceCall call);

    void startPeek(int32_t count);
    void endPeek();
    // The look-ahead bytes after the buffer's position.
    int64_t unread();
    // The look-ahead first, then the source for the rest; buffer null skips.
    int32_t take(void* buffer, int32_t count, SourceCall call);

    const P<IInStream> m_source;
    P<CMemoryIOStream> m_buffer;
    const P<IMemoryManager> m_memoryManager;
    int64_t m_peekStart;
};

} // namespace kivo
