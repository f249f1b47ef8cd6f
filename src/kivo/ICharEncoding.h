// How the bytes of a string form characters. Every operation works on a raw
// byte range with byte positions, so that string operations measure, count,
// step, decode and encode without knowing the encoding. -1 means "no such
// position" in every result.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class ICharEncoding : public virtual IBase {
public:
    // Four-character ids; the bytes in memory order spell the name.
    static constexpr uint32_t kLatin1Id = 0x3154414C;   // "LAT1"
    static constexpr uint32_t kUTF8Id = 0x38465455;     // "UTF8"
    static constexpr uint32_t kUTF16Id = 0x36314655;    // "UF16"
    static constexpr uint32_t kUTF32Id = 0x32334655;    // "UF32"
    static constexpr uint32_t kCodePageId = 0x47504443; // "CDPG"

    virtual uint32_t getId() const = 0;
    virtual const char* getName() const = 0;
    virtual int32_t getMaxBytesPerChar() const = 0;

    // Position after the written bytes; position unchanged when the character
    // cannot be encoded or does not fit before capacity.
    virtual int32_t encodeChar(uint32_t codePoint, unsigned char* buffer, int32_t capacity,
                               int32_t position) const = 0;
    // Bytes the code point needs; 0 when it cannot be encoded.
    virtual int32_t getEncodedSize(uint32_t codePoint) const = 0;

    // Size of the valid character starting at position; -1 when none starts there.
    virtual int32_t getCharSize(const unsigned char* data, int32_t byteLength,
                                int32_t position) const = 0;
    // Characters from position to the end; bytes that form none are skipped.
    virtual int32_t countChars(const unsigned char* data, int32_t byteLength,
                               int32_t position) const = 0;
    // Bytes before the first 0 unit.
    virtual int32_t getTerminatedLength(const unsigned char* data) const = 0;
    // Offset of the character with this index; byteLength for index == count; -1 beyond.
    virtual int32_t getCharOffset(const unsigned char* data, int32_t byteLength,
                                  int32_t index) const = 0;
    // First position at or after position where a valid character starts.
    virtual int32_t findCharStart(const unsigned char* data, int32_t byteLength,
                                  int32_t position) const = 0;

    // Position after the character that starts exactly at position.
    virtual int32_t decodeChar(uint32_t& codePoint, const unsigned char* data,
                               int32_t byteLength, int32_t position) const = 0;
    // Position after the first valid character at or after position.
    virtual int32_t decodeNextChar(uint32_t& codePoint, const unsigned char* data,
                                   int32_t byteLength, int32_t position) const = 0;

    // Whether the four backward operations below work.
    virtual bool canDecodeBackwards() const = 0;
    // Start of the character before position; -1 at the start.
    virtual int32_t getPreviousCharStart(const unsigned char* data, int32_t byteLength,
                                         int32_t position) const = 0;
    // Start of the valid character that ends exactly at position.
    virtual int32_t decodeCharBefore(uint32_t& codePoint, const unsigned char* data,
                                     int32_t byteLength, int32_t position) const = 0;
    // Start of the nearest valid character before position.
    virtual int32_t decodePreviousChar(uint32_t& codePoint, const unsigned char* data,
                                       int32_t byteLength, int32_t position) const = 0;

    // Up to maximum code points from position on; starts (may be null) gets
    // the offset of each. Answers the position after the last one decoded.
    virtual int32_t decodeChars(uint32_t* codePoints, int32_t maximum, int32_t& count,
                                const unsigned char* data, int32_t byteLength, int32_t position,
                                int32_t* starts) const = 0;
    // The same backwards from position; answers the start of the last one decoded.
    virtual int32_t decodeCharsBackwards(uint32_t* codePoints, int32_t maximum, int32_t& count,
                                         const unsigned char* data, int32_t byteLength,
                                         int32_t position, int32_t* starts) const = 0;
};

} // namespace kivo
