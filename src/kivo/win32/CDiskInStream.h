// The reading side of a disk file: a disk stream opened for reading, of
// which it shows the input operations, marks and seeks.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableStream.h"
#include "kivo/win32/CDiskIOStream.h"

namespace kivo {
namespace win32 {

class CDiskInStream : public CObject, public virtual ISeekableInStream, public virtual ISeekableStream {
public:
    // Opens an existing file for reading; errors as CDiskIOStream's.
    CDiskInStream(const IURI& uri, int32_t shareMode);

    CDiskInStream(const CDiskInStream&) = delete;
    CDiskInStream& operator=(const CDiskInStream&) = delete;

    int64_t getPosition() override { return m_file->getPosition(); }
    int64_t getSize() override { return m_file->getSize(); }
    bool isClosed() override { return m_file->isClosed(); }
    void close() override { m_file->close(); }
    P<IURI> getURI() override { return m_file->getURI(); }

    void readFully(void* buffer, int32_t count) override { m_file->readFully(buffer, count); }
    int32_t read(void* buffer, int32_t count) override { return m_file->read(buffer, count); }
    int32_t readBuffer(void* buffer, int32_t count) override { return m_file->readBuffer(buffer, count); }
    void skipFully(int32_t count) override { m_file->skipFully(count); }
    int32_t skip(int32_t count) override { return m_file->skip(count); }
    int32_t skipBytes(int32_t count) override { return m_file->skipBytes(count); }
    bool isEndOfStream() override { return m_file->isEndOfStream(); }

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
