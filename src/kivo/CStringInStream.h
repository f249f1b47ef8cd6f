// Reads the bytes of a terminated narrow or wide text as an input stream:
// the JSON reader parses text values through it and the icon code feeds
// Base64 text through it. The text is copied, without its terminator, into
// an inner memory stream that does the work; the stream has no URI and offers
// neither marks nor seeking.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IInStream.h"
#include "kivo/IURI.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class CMemoryIOStream;

class CStringInStream : public CObject, public virtual IInStream {
public:
    // The text's bytes as they are.
    explicit CStringInStream(const char* text);
    // The text's UTF-16 units, two little-endian bytes each.
    explicit CStringInStream(const wchar_t* text);
    ~CStringInStream() override;

    CStringInStream(const CStringInStream&) = delete;
    CStringInStream& operator=(const CStringInStream&) = delete;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    // Closes the inner stream: later reads throw CStreamClosedError.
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
    const P<CMemoryIOStream> m_inner;
};

} // namespace kivo
