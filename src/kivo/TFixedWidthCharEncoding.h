// The common part of the fixed-width encodings: every character is one unit of
// Width bytes, so positions, counts and offsets are plain arithmetic and every
// unit decodes. Coding is Coding's: static readUnit(bytes) gives a unit's code
// point, static writeUnit(codePoint, bytes) stores one.
#pragma once

#include "kivo/CCharEncoding.h"

#include <cstdint>

namespace kivo {

template <class Coding, int32_t Width>
class TFixedWidthCharEncoding : public CCharEncoding {
public:
    int32_t getMaxBytesPerChar() const override { return Width; }

    int32_t encodeChar(uint32_t codePoint, unsigned char* buffer, int32_t capacity,
                       int32_t position) const override {
        if (position < 0 || position + Width > capacity)
            return position;
        Coding::writeUnit(codePoint, buffer + position);
        return position + Width;
    }

    int32_t getEncodedSize(uint32_t) const override { return Width; }

    int32_t getCharSize(const unsigned char*, int32_t byteLength, int32_t position) const override {
        return holdsUnit(byteLength, position) ? Width : -1;
    }

    // A negative start counts from the first byte, as in every other encoding.
    int32_t countChars(const unsigned char*, int32_t byteLength, int32_t position) const override {
        if (position < 0)
            position = 0;
        return position < byteLength ? (byteLength - position) / Width : 0;
    }

    int32_t getTerminatedLength(const unsigned char* data) const override {
        int32_t length = 0;
        while (Coding::readUnit(data + length))
            length += Width;
        return length;
    }

    int32_t getCharOffset(const unsigned char*, int32_t byteLength, int32_t index) const override {
        int64_t offset = static_cast<int64_t>(index) * Width;
        return offset > byteLength ? -1 : static_cast<int32_t>(offset);
    }

    int32_t findCharStart(const unsigned char*, int32_t byteLength, int32_t position) const override {
        return holdsUnit(byteLength, position) ? position : -1;
    }

    int32_t decodeChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                       int32_t position) const override {
        if (!holdsUnit(byteLength, position))
            return -1;
        codePoint = Coding::readUnit(data + position);
        return position + Width;
    }

    int32_t decodeNextChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                           int32_t position) const override {
        return decodeChar(codePoint, data, byteLength, position);
    }

    bool canDecodeBackwards() const override { return true; }

    // A position past the end counts from the end.
    int32_t getPreviousCharStart(const unsigned char*, int32_t byteLength,
                                 int32_t position) const override {
        if (position > byteLength)
            position = byteLength;
        return position < Width ? -1 : position - Width;
    }

    int32_t decodeCharBefore(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                             int32_t position) const override {
        int32_t start = getPreviousCharStart(data, byteLength, position);
        if (start != -1)
            codePoint = Coding::readUnit(data + start);
        return start;
    }

    int32_t decodePreviousChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                               int32_t position) const override {
        return decodeCharBefore(codePoint, data, byteLength, position);
    }

private:
    // Whether a whole unit starts at position.
    static bool holdsUnit(int32_t byteLength, int32_t position) {
        return position >= 0 && position + Width <= byteLength;
    }
};

} // namespace kivo
