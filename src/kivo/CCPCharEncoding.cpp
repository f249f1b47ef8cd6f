/*
 * Converts one character at a time. encodeChar and getEncodedSize run a code point through wctomb,
 * while the decoding side takes each byte as a character, so character indexes and byte offsets
 * are the same numbers. Failures show in the return value: encoding gives back the unchanged
 * position or a size of 0, decoding and lookups give -1. The backward operations throw instead.
 */
#include "kivo/CCPCharEncoding.h"

#include "kivo/CMethodNotImplementedError.h"
#include "kivo/String.h"
#include "kivo/win32/OsUtilities.h"

#include <climits>
#include <cstdlib>

namespace kivo {

namespace {

// Being noreturn, it lets the backward operations end without a return value.
[[noreturn]] void throwNoBackwardDecoding() {
    throw CMethodNotImplementedError(String());
}

} // namespace

int32_t CCPCharEncoding::getMaxBytesPerChar() const {
    return static_cast<int32_t>(MB_CUR_MAX);
}

int32_t CCPCharEncoding::encodeChar(uint32_t codePoint, unsigned char* buffer, int32_t capacity,
                                    int32_t position) const {
    // A larger code point does not fit one 16-bit wchar_t. The unchanged position tells the caller
    // that nothing was written.
    if (codePoint > 0xFFFF || position < 0)
        return position;
    wchar_t unit = static_cast<wchar_t>(codePoint);
    int32_t room = capacity - position;
    if (room < getMaxBytesPerChar()) {
        // The conversion could run past the capacity: convert aside first.
        char scratch[MB_LEN_MAX];
        int written = std::wctomb(scratch, unit);
        // With capacity 10 and position 9 the room is 1: a one-byte character is copied and 10
        // returned, a two-byte one leaves the buffer untouched and returns 9.
        if (written < 0 || written > room)
            return position;
        for (int i = 0; i < written; ++i)
            buffer[position + i] = static_cast<unsigned char>(scratch[i]);
        return position + written;
    }
    // At least MB_CUR_MAX bytes are free here, the most wctomb writes, so it can write in place.
    int written = std::wctomb(reinterpret_cast<char*>(buffer + position), unit);
    return written < 0 ? position : position + written;
}

// Does the conversion into a scratch buffer just to learn its length; 0 means that the character
// cannot be encoded.
int32_t CCPCharEncoding::getEncodedSize(uint32_t codePoint) const {
    if (codePoint > 0xFFFF)
        return 0;
    char scratch[MB_LEN_MAX];
    int written = std::wctomb(scratch, static_cast<wchar_t>(codePoint));
    return written < 0 ? 0 : written;
}

int32_t CCPCharEncoding::getCharSize(const unsigned char*, int32_t byteLength,
                                     int32_t position) const {
    return position >= 0 && position < byteLength ? 1 : -1;
}

// Has no bound of its own: data must contain a 0 byte.
int32_t CCPCharEncoding::getTerminatedLength(const unsigned char* data) const {
    int32_t length = 0;
    while (data[length])
        ++length;
    return length;
}

int32_t CCPCharEncoding::getCharOffset(const unsigned char*, int32_t byteLength,
                                       int32_t index) const {
    // An index equal to byteLength is accepted and gives the end offset, whereas findCharStart
    // refuses that position.
    return index > byteLength ? -1 : index;
}

int32_t CCPCharEncoding::findCharStart(const unsigned char*, int32_t byteLength,
                                       int32_t position) const {
    return position >= 0 && position < byteLength ? position : -1;
}

int32_t CCPCharEncoding::decodeChar(uint32_t& codePoint, const unsigned char* data,
                                    int32_t byteLength, int32_t position) const {
    if (position < 0 || position >= byteLength)
        return -1;
    // The cast keeps the result within 0 to 0xFFFF. When the position is out of range, codePoint
    // is left unset.
    codePoint = static_cast<uint16_t>(win32::charToWide(static_cast<char>(data[position])));
    return position + 1;
}

int32_t CCPCharEncoding::decodeNextChar(uint32_t& codePoint, const unsigned char* data,
                                        int32_t byteLength, int32_t position) const {
    return decodeChar(codePoint, data, byteLength, position);
}

int32_t CCPCharEncoding::getPreviousCharStart(const unsigned char*, int32_t, int32_t) const {
    throwNoBackwardDecoding();
}

int32_t CCPCharEncoding::decodeCharBefore(uint32_t&, const unsigned char*, int32_t, int32_t) const {
    throwNoBackwardDecoding();
}

int32_t CCPCharEncoding::decodePreviousChar(uint32_t&, const unsigned char*, int32_t, int32_t) const {
    throwNoBackwardDecoding();
}

int32_t CCPCharEncoding::decodeCharsBackwards(uint32_t*, int32_t, int32_t&, const unsigned char*,
                                              int32_t, int32_t, int32_t*) const {
    throwNoBackwardDecoding();
}

template <> P<CCPCharEncoding> createGlobalInstance<CCPCharEncoding>() {
    return make<CCPCharEncoding>();
}

} // namespace kivo
