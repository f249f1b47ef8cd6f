// The system code page. Decoding takes one byte per character through the
// ANSI code page; encoding goes through the C runtime's current locale and may
// need up to MB_CUR_MAX bytes. There is no backward decoding.
#pragma once

#include "kivo/CCharEncoding.h"
#include "kivo/P.h"

namespace kivo {

// Implements the per-character operations that the loops in CCharEncoding call, for text read as
// one byte per character. Reading needs no search for character borders, so the lookups work from
// positions and lengths alone. The class declares no fields; what encoding yields depends on the C
// locale in force at the call. Code that may read backwards has to ask canDecodeBackwards first.
class CCPCharEncoding : public CCharEncoding {
public:
    uint32_t getId() const override { return kCodePageId; }
    const char* getName() const override { return "CodePage"; }
    // Read from the runtime at each call, so a change of locale can change it.
    int32_t getMaxBytesPerChar() const override;
    // Returns the position after the written bytes, or position itself when nothing was written.
    int32_t encodeChar(uint32_t codePoint, unsigned char* buffer, int32_t capacity,
                       int32_t position) const override;
    int32_t getEncodedSize(uint32_t codePoint) const override;
    // 1 inside the data, -1 outside it.
    int32_t getCharSize(const unsigned char* data, int32_t byteLength, int32_t position) const override;
    int32_t getTerminatedLength(const unsigned char* data) const override;
    int32_t getCharOffset(const unsigned char* data, int32_t byteLength, int32_t index) const override;
    int32_t findCharStart(const unsigned char* data, int32_t byteLength, int32_t position) const override;
    int32_t decodeChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                       int32_t position) const override;
    int32_t decodeNextChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                           int32_t position) const override;
    bool canDecodeBackwards() const override { return false; }
    // The backward operations throw CMethodNotImplementedError.
    int32_t getPreviousCharStart(const unsigned char* data, int32_t byteLength,
                                 int32_t position) const override;
    int32_t decodeCharBefore(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                             int32_t position) const override;
    int32_t decodePreviousChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                               int32_t position) const override;
    // Replaces the inherited loop, which would return normally for a maximum of 0; this one throws
    // even then.
    int32_t decodeCharsBackwards(uint32_t* codePoints, int32_t maximum, int32_t& count,
                                 const unsigned char* data, int32_t byteLength, int32_t position,
                                 int32_t* starts) const override;
};

template <class I> P<I> createGlobalInstance();
// An explicit specialization must be declared before its first use, so callers need this line in
// view.
template <> P<CCPCharEncoding> createGlobalInstance<CCPCharEncoding>();

} // namespace kivo
