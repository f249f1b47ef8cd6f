// Delivers the bytes of the Base64 text of a source. The first read or skip
// takes the whole rest of the source and decodes it in one pass; later ones
// are served from memory. The decoding is lenient: the text ends at its
// first NUL, and every character outside the alphabet (the padding "="
// among them) counts as the value 0x80 instead of being refused.
//
// Its full read and skip are its plain ones: a short result raises nothing.
// No lock of its own: one reader at a time.
#pragma once

#include "kivo/CMemoryIOStream.h"
#include "kivo/CObject.h"
#include "kivo/IInStream.h"
#include "kivo/IMemoryManager.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class CBase64InStream : public CObject, public virtual IInStream {
public:
    // A null manager gives the stream one of its own; a null source raises
    // CInvalidArgError.
    CBase64InStream(IInStream* source, IMemoryManager* manager);
    ~CBase64InStream() override;

    CBase64InStream(const CBase64InStream&) = delete;
    CBase64InStream& operator=(const CBase64InStream&) = delete;

    // The bytes of a text of length characters: length * 6 / 8.
    static int32_t decodedLength(int32_t length);
    // Decodes text up to its first NUL or length characters into bytes,
    // which holds decodedLength(length) bytes; returns the count.
    static int32_t decode(const char* text, int32_t length, uint8_t* bytes);

    // The bytes delivered so far.
    int64_t getPosition() override;
    // -1: not known before the text is decoded.
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readBuffer(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipBytes(int32_t count) override;
    // The source is at its end and every decoded byte was delivered.
    bool isEndOfStream() override;

private:
    // Reads or, with a null buffer, skips.
    int32_t take(void* buffer, int32_t count, const char* method);
    // Replaces the decoded bytes by those of the rest of the source.
    void fill(int32_t count);

    const P<IInStream> m_source;
    const P<IMemoryManager> m_memoryManager;
    const P<CMemoryIOStream> m_decoded;
    int64_t m_delivered;
};

} // namespace kivo
