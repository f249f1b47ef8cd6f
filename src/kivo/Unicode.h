// The small Unicode facts every encoding, string and URI of the library
// shares: UTF-8 sequence lengths and the exact decoder of one sequence,
// UTF-16 surrogates and encoded sizes. Inline, so that the loops over text
// that use them pay no call per character.
#pragma once

#include <cstdint>
#include <cstring>

namespace kivo {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;

// ---- UTF-16

inline bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
inline bool isSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

inline uint32_t combineSurrogates(uint32_t high, uint32_t low) {
    return 0x10000 + ((high & 0x3FF) << 10) + (low & 0x3FF);
}

// The pair of a code point from U+10000 up.
inline uint32_t highSurrogateOf(uint32_t codePoint) { return 0xD800 + ((codePoint - 0x10000) >> 10); }
inline uint32_t lowSurrogateOf(uint32_t codePoint) { return 0xDC00 + ((codePoint - 0x10000) & 0x3FF); }

// Whether units[i] and units[i + 1] form a surrogate pair, for any 16-bit
// unit type (wchar_t text as well as decoded units).
template <class Unit>
inline bool isSurrogatePairAt(const Unit* units, int32_t length, int32_t i) {
    return isHighSurrogate(units[i]) && i + 1 < length && isLowSurrogate(units[i + 1]);
}

// Characters of UTF-16 units as the readers count them: a pair is one, a
// lone surrogate none (readers skip it).
template <class Unit>
inline int32_t utf16CharCount(const Unit* units, int32_t length) {
    int32_t count = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (!isSurrogate(units[i])) {
            ++count;
        } else if (isSurrogatePairAt(units, length, i)) {
            ++count;
            ++i;
        }
    }
    return count;
}

// Bytes of codePoint in UTF-16: 2, 4, or 0 for surrogate values and values
// above U+10FFFF, which UTF-16 cannot hold.
inline int32_t utf16EncodedSize(uint32_t codePoint) {
    if (codePoint <= 0xFFFF)
        return isSurrogate(codePoint) ? 0 : 2;
    return codePoint <= kMaxCodePoint ? 4 : 0;
}

// The little-endian unit at byte offset position (one load where the
// machine is little-endian itself).
inline uint32_t utf16UnitAt(const unsigned char* data, int32_t position) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint16_t unit;
    std::memcpy(&unit, data + position, 2);
    return unit;
#else
    return static_cast<uint32_t>(data[position]) | static_cast<uint32_t>(data[position + 1]) << 8;
#endif
}

// Writes unit little-endian at out.
inline void utf16PutUnit(unsigned char* out, uint32_t unit) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint16_t value = static_cast<uint16_t>(unit);
    std::memcpy(out, &value, 2);
#else
    out[0] = static_cast<unsigned char>(unit);
    out[1] = static_cast<unsigned char>(unit >> 8);
#endif
}

// The offset after codePoint written little-endian at offset; offset
// unchanged when UTF-16 cannot hold it or it does not fit before length.
inline int32_t utf16EncodeChar(uint32_t codePoint, unsigned char* data, int32_t length,
                               int32_t offset) {
    const int32_t size = utf16EncodedSize(codePoint);
    if (size == 0 || offset < 0 || size > length - offset)
        return offset;
    if (size == 2) {
        utf16PutUnit(data + offset, codePoint);
    } else {
        utf16PutUnit(data + offset, highSurrogateOf(codePoint));
        utf16PutUnit(data + offset + 2, lowSurrogateOf(codePoint));
    }
    return offset + size;
}

// ---- UTF-8

// Length of a sequence from its lead byte: 1 to 4, -1 for a continuation
// byte or a byte from 0xF8 up.
inline int32_t utf8SequenceLength(unsigned char leadByte) {
    if (leadByte < 0x80)
        return 1;
    if (leadByte < 0xC0)
        return -1;
    if (leadByte < 0xE0)
        return 2;
    if (leadByte < 0xF0)
        return 3;
    if (leadByte < 0xF8)
        return 4;
    return -1;
}

// Bytes of codePoint in UTF-8: 1 to 4, 0 above U+10FFFF. Surrogate values
// take 3 like any other.
inline int32_t utf8EncodedSize(uint32_t codePoint) {
    return codePoint <= 0x7F ? 1 : codePoint <= 0x7FF ? 2 : codePoint <= 0xFFFF ? 3
         : codePoint <= kMaxCodePoint ? 4 : 0;
}

constexpr bool isUTF8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Writes the size bytes (utf8EncodedSize) of codePoint at out.
inline void utf8PutChar(unsigned char* out, uint32_t codePoint, int32_t size) {
    switch (size) {
    case 1:
        out[0] = static_cast<unsigned char>(codePoint);
        break;
    case 2:
        out[0] = static_cast<unsigned char>(0xC0 | codePoint >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        break;
    case 3:
        out[0] = static_cast<unsigned char>(0xE0 | codePoint >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        break;
    default:
        out[0] = static_cast<unsigned char>(0xF0 | codePoint >> 18);
        out[1] = static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        break;
    }
}

// The offset after the written bytes; offset unchanged above U+10FFFF or
// when the bytes do not fit before length.
inline int32_t utf8EncodeChar(uint32_t codePoint, unsigned char* data, int32_t length,
                              int32_t offset) {
    const int32_t size = utf8EncodedSize(codePoint);
    if (size == 0 || offset < 0 || size > length - offset)
        return offset;
    utf8PutChar(data + offset, codePoint, size);
    return offset + size;
}

// The shortest-form sequence at offset: the offset after it, -1 when none
// decodes there (also for offsets outside [0, length)).
inline int32_t utf8DecodeChar(uint32_t& codePoint, const unsigned char* data, int32_t length,
                              int32_t offset) {
    if (offset < 0 || offset >= length)
        return -1;
    const unsigned char lead = data[offset];
    if (lead < 0x80) {
        codePoint = lead;
        return offset + 1;
    }
    const int32_t size = utf8SequenceLength(lead);
    if (size == -1 || size > length - offset)
        return -1;
    const unsigned char* bytes = data + offset;
    uint32_t value;
    switch (size) {
    case 2:
        if (!isUTF8Continuation(bytes[1]))
            return -1;
        value = (lead & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
        if (value < 0x80)
            return -1;
        break;
    case 3:
        if (!isUTF8Continuation(bytes[1]) || !isUTF8Continuation(bytes[2]))
            return -1;
        value = (lead & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
        if (value < 0x800)
            return -1;
        break;
    default:
        if (!isUTF8Continuation(bytes[1]) || !isUTF8Continuation(bytes[2]) ||
            !isUTF8Continuation(bytes[3]))
            return -1;
        value = (lead & 0x07u) << 18 | (bytes[1] & 0x3Fu) << 12 | (bytes[2] & 0x3Fu) << 6 |
                (bytes[3] & 0x3Fu);
        if (value < 0x10000 || value > kMaxCodePoint)
            return -1;
        break;
    }
    codePoint = value;
    return offset + size;
}

} // namespace kivo
