// Collects the bytes written into it and writes their Base64 text (standard
// alphabet, no padding, no line breaks) followed by a NUL byte to the target
// when it is flushed, closed or destroyed. Position, size and URI are the
// target's.
//
// A flush hands on everything collected and forgets it, so the text of each
// byte reaches the target once: closing or destroying a stream writes only
// what came after its last flush, and nothing when nothing came. A stream
// that was never flushed writes its text, empty or not, once.
//
// No lock of its own: one writer at a time.
#pragma once

#include "kivo/CMemoryIOStream.h"
#include "kivo/CObject.h"
#include "kivo/IMemoryManager.h"
#include "kivo/IOutStream.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class CBase64OutStream : public CObject, public virtual IOutStream {
public:
    // A null manager gives the stream one of its own; a null target raises
    // CInvalidArgError.
    CBase64OutStream(IOutStream* target, IMemoryManager* manager);
    // Writes what is still unwritten unless the target is closed; errors of
    // the target end there.
    ~CBase64OutStream() override;

    CBase64OutStream(const CBase64OutStream&) = delete;
    CBase64OutStream& operator=(const CBase64OutStream&) = delete;

    // The characters of the text of length bytes: (length * 8 + 5) / 6.
    static int64_t encodedLength(int32_t length);
    // Writes the text of length bytes and a NUL into text, which holds
    // encodedLength(length) + 1 characters.
    static void encode(const uint8_t* bytes, int32_t length, char* text);

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    // Writes what is still unwritten to an open target, then closes it.
    void close() override;
    P<IURI> getURI() override;

    // Collects the bytes; nothing reaches the target yet.
    void write(const void* data, int32_t count) override;
    int32_t writeAndCount(const void* data, int32_t count) override;
    // Writes the text of the collected bytes and its NUL to the target, then
    // flushes the target. With nothing collected that is one NUL byte.
    void flush() override;

private:
    const P<IOutStream> m_target;
    const P<IMemoryManager> m_memoryManager;
    const P<CMemoryIOStream> m_collected;
    // Bytes collected since the last flush, or no flush yet.
    bool m_unwritten;
};

} // namespace kivo
