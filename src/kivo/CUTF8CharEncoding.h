// UTF-8 after RFC 3629: shortest form only, up to U+10FFFF. Surrogate values
// encode and decode like any other value. Bytes that start no valid sequence
// are skipped.
#pragma once

#include "kivo/CCharEncoding.h"
#include "kivo/P.h"
#include "kivo/Unicode.h"

namespace kivo {

// Stateless encoding object over the shared UTF-8 helpers. Positions and lengths are bytes, and
// methods that find no character return -1. Forward decoding returns the position behind the
// character, backward decoding the position where it starts.
class CUTF8CharEncoding : public CCharEncoding {
public:
    uint32_t getId() const override { return kUTF8Id; }
    const char* getName() const override { return "UTF-8"; }
    // The longest sequence, for values from U+10000 up, takes a lead and three continuation bytes.
    int32_t getMaxBytesPerChar() const override { return 4; }
    int32_t encodeChar(uint32_t codePoint, unsigned char* buffer, int32_t capacity,
                       int32_t position) const override;
    int32_t getEncodedSize(uint32_t codePoint) const override;
    int32_t getCharSize(const unsigned char* data, int32_t byteLength, int32_t position) const override;
    int32_t getTerminatedLength(const unsigned char* data) const override;
    int32_t getCharOffset(const unsigned char* data, int32_t byteLength, int32_t index) const override;
    // Position itself is a candidate, and a negative one counts as 0.
    int32_t findCharStart(const unsigned char* data, int32_t byteLength, int32_t position) const override;
    // Decodes exactly at position, whereas decodeNextChar moves ahead to the first valid sequence.
    int32_t decodeChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                       int32_t position) const override;
    int32_t decodeNextChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                           int32_t position) const override;
    // Continuation bytes are recognizable by themselves, so a lead can be found walking back.
    bool canDecodeBackwards() const override { return true; }
    int32_t getPreviousCharStart(const unsigned char* data, int32_t byteLength,
                                 int32_t position) const override;
    // Takes the character before position without searching past a malformed sequence, as
    // decodePreviousChar does.
    int32_t decodeCharBefore(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                             int32_t position) const override;
    int32_t decodePreviousChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                               int32_t position) const override;
    // Decodes without a call per character.
    int32_t decodeChars(uint32_t* codePoints, int32_t maximum, int32_t& count,
                        const unsigned char* data, int32_t byteLength, int32_t position,
                        int32_t* starts) const override;
};

template <class I> P<I> createGlobalInstance();
// The specialization has to be declared before any use that would instantiate the primary
// template, so it stands here beside the class.
template <> P<CUTF8CharEncoding> createGlobalInstance<CUTF8CharEncoding>();

} // namespace kivo
