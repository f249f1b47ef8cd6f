// Collects what is written into it and hands it back as a code-page String:
// the icon code gathers Base64 output in it. The bytes go to an inner memory
// stream over a block reserved at the start; the count of bytes written, not
// the block's size, tells how much of it is text.
//
// close only marks the stream closed: later writes are still collected. No
// lock of its own, so one writer at a time.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IOutStream.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class CMemoryIOStream;

class CStringOutStream : public CObject, public virtual IOutStream {
public:
    // The bytes reserved at the start; 0 reserves 65,535.
    explicit CStringOutStream(int32_t initialSize = 0);
    ~CStringOutStream() override;

    CStringOutStream(const CStringOutStream&) = delete;
    CStringOutStream& operator=(const CStringOutStream&) = delete;

    int64_t getPosition() override;
    // The bytes written so far.
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    void write(const void* data, int32_t count) override;
    int32_t writeAndCount(const void* data, int32_t count) override;
    void flush() override;

    // The bytes written so far, decoded in the system code page; at any time,
    // also once closed.
    String getString();

private:
    const P<CMemoryIOStream> m_inner;
    bool m_closed;
    int32_t m_written;
};

} // namespace kivo
