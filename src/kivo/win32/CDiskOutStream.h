// The writing side of a disk file: a disk stream opened for writing, of
// which it shows the output operations, marks and seeks.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISeekableOutStream.h"
#include "kivo/ISeekableStream.h"
#include "kivo/win32/CDiskIOStream.h"

namespace kivo {
namespace win32 {

class CDiskOutStream : public CObject, public virtual ISeekableOutStream, public virtual ISeekableStream {
public:
    // Opens or creates the file for writing; errors as CDiskIOStream's.
    CDiskOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose);

    CDiskOutStream(const CDiskOutStream&) = delete;
    CDiskOutStream& operator=(const CDiskOutStream&) = delete;

    int64_t getPosition() override { return m_file->getPosition(); }
    int64_t getSize() override { return m_file->getSize(); }
    bool isClosed() override { return m_file->isClosed(); }
    void close() override { m_file->close(); }
    P<IURI> getURI() override { return m_file->getURI(); }

    void write(const void* data, int32_t count) override { m_file->write(data, count); }
    int32_t writeAndCount(const void* data, int32_t count) override { return m_file->writeAndCount(data, count); }
    void flush() override { m_file->flush(); }

    P<IStreamMarker> mark() override { return m_file->mark(); }
    void reset(IStreamMarker* marker) override { m_file->reset(marker); }
    void seek(int64_t position) override { m_file->seek(position); }
    void seekFromEnd(int64_t offset) override { m_file->seekFromEnd(offset); }
    void seekRelative(int64_t delta) override { m_file->seekRelative(delta); }

private:
    // Never handed out: it lives exactly as long as this stream.
    const P<CDiskIOStream> m_file;
};

} // namespace win32
} // namespace kivo
