// ISO 8859-1: one byte per character, code points 0-255; characters above
// 0xFF are stored as "?".
#pragma once

#include "kivo/CCharEncoding.h"
#include "kivo/P.h"

namespace kivo {

class CLatin1CharEncoding : public CCharEncoding {
public:
    uint32_t getId() const override { return kLatin1Id; }
    const char* getName() const override { return "Latin-1"; }
    int32_t getMaxBytesPerChar() const override { return 1; }
    int32_t encodeChar(uint32_t codePoint, unsigned char* buffer, int32_t capacity,
                       int32_t position) const override;
    int32_t getEncodedSize(uint32_t codePoint) const override;
    int32_t getCharSize(const unsigned char* data, int32_t byteLength, int32_t position) const override;
    int32_t countChars(const unsigned char* data, int32_t byteLength, int32_t position) const override;
    int32_t getTerminatedLength(const unsigned char* data) const override;
    int32_t getCharOffset(const unsigned char* data, int32_t byteLength, int32_t index) const override;
    int32_t findCharStart(const unsigned char* data, int32_t byteLength, int32_t position) const override;
    int32_t decodeChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                       int32_t position) const override;
    int32_t decodeNextChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                           int32_t position) const override;
    bool canDecodeBackwards() const override { return true; }
    int32_t getPreviousCharStart(const unsigned char* data, int32_t byteLength,
                                 int32_t position) const override;
    int32_t decodeCharBefore(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                             int32_t position) const override;
    int32_t decodePreviousChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                               int32_t position) const override;
};

template <class I> P<I> createGlobalInstance();
template <> P<CLatin1CharEncoding> createGlobalInstance<CLatin1CharEncoding>();

} // namespace kivo
