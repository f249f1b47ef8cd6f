// A file on disk as a seekable, resetable in-out stream over one Windows
// file handle. Nothing is buffered: every read, write, flush, seek and size
// query is one system call with exactly the caller's count. Seeking past the
// end is allowed and a later write there extends the file.
//
// Each operation that touches the handle holds the stream's re-entrant
// mutex for its system call; composed operations (isEndOfStream, mark,
// readFully, skipFully, writeAndCount, reset) may interleave with another
// thread's calls between their parts.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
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
namespace win32 {

class CDiskIOStream : public CObject,
                      public virtual ISeekableIOStream,
                      public virtual ISeekableInStream,
                      public virtual ISeekableOutStream,
                      public virtual ISeekableStream {
public:
    // The marks of every disk stream; reset accepts those of any disk
    // stream, only their position counts.
    class IMarker : public virtual IStreamMarker {
    public:
        virtual int64_t getPosition() = 0;
    };

    class CMarker : public CObject, public virtual IMarker {
    public:
        explicit CMarker(int64_t position) : m_position(position) {}
        void noop() override {}
        int64_t getPosition() override { return m_position; }

    private:
        const int64_t m_position;
    };

    // Access bits: 1 read, 2 write. Share mode and creation as the stream
    // factories define them; other values raise CInvalidArgError. A URI that
    // is not a disk path raises CFileNotFoundError, and so does a missing
    // file or folder; denied access raises CFileAccessDeniedError, every
    // other failure CError with the system's text.
    CDiskIOStream(const IURI& uri, int32_t shareMode, int32_t creation, int32_t access, bool deleteOnClose);
    ~CDiskIOStream() override;

    CDiskIOStream(const CDiskIOStream&) = delete;
    CDiskIOStream& operator=(const CDiskIOStream&) = delete;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readBuffer(void* buffer, int32_t count) override;
    // Moves the file position by count, whatever the size.
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipBytes(int32_t count) override;
    bool isEndOfStream() override;

    // Fewer bytes written than asked raise CStreamError naming the URI.
    void write(const void* data, int32_t count) override;
    int32_t writeAndCount(const void* data, int32_t count) override;
    // Has the system write its buffers of the file to the disk.
    void flush() override;

    P<IStreamMarker> mark() override;
    void reset(IStreamMarker* marker) override;
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void seekRelative(int64_t delta) override;

private:
    // The handle, under the held lock; CStreamClosedError once closed.
    void* openHandle() const;
    // SetFilePointerEx from the given origin; returns the new position.
    int64_t moveFilePointer(int64_t distance, uint32_t origin);

    std::atomic<void*> m_handle;
    P<IURI> m_uri;
    CMutexHolder m_mutex;
};

} // namespace win32
} // namespace kivo
