/*
 * Walks UTF-8 bytes by character in both directions, with positions counted in bytes. The shared
 * utf8DecodeChar judges whether a valid sequence starts at a byte; the searching methods try it at
 * one byte after another, while decodeChar and decodeCharBefore accept a single place. decodeChars
 * repeats the validity rules inline for speed and must stay in step with that decoder. No state is
 * kept between calls.
 */
#include "kivo/CUTF8CharEncoding.h"

namespace kivo {

int32_t CUTF8CharEncoding::encodeChar(uint32_t codePoint, unsigned char* buffer, int32_t capacity,
                                      int32_t position) const {
    return utf8EncodeChar(codePoint, buffer, capacity, position);
}

int32_t CUTF8CharEncoding::getEncodedSize(uint32_t codePoint) const {
    return utf8EncodedSize(codePoint);
}

// The decoder returns the position behind the sequence, so the size is the difference; -1 must be
// tested first, or it would be subtracted from as if it were a position.
int32_t CUTF8CharEncoding::getCharSize(const unsigned char* data, int32_t byteLength,
                                       int32_t position) const {
    uint32_t codePoint;
    int32_t next = utf8DecodeChar(codePoint, data, byteLength, position);
    return next == -1 ? -1 : next - position;
}

// The data must contain a 0 byte, as nothing else ends the loop. The 0 is not counted.
int32_t CUTF8CharEncoding::getTerminatedLength(const unsigned char* data) const {
    int32_t length = 0;
    while (data[length])
        ++length;
    return length;
}

// Gives the offset behind the first index characters, so bytes skipped before the next character
// still lie after the result. Index 0 gives 0.
int32_t CUTF8CharEncoding::getCharOffset(const unsigned char* data, int32_t byteLength,
                                         int32_t index) const {
    int32_t position = 0;
    uint32_t codePoint;
    for (int32_t i = 0; i < index; ++i) {
        int32_t next;
        // Moves one byte at a time until a sequence decodes; these bytes are not counted as
        // characters. Running out of data means index is larger than the character count.
        while ((next = utf8DecodeChar(codePoint, data, byteLength, position)) == -1) {
            ++position;
            if (position >= byteLength)
                return -1;
        }
        position = next;
    }
    return position;
}

int32_t CUTF8CharEncoding::findCharStart(const unsigned char* data, int32_t byteLength,
                                         int32_t position) const {
    uint32_t codePoint;
    if (position < 0)
        position = 0;
    for (; position < byteLength; ++position) {
        if (utf8DecodeChar(codePoint, data, byteLength, position) != -1)
            return position;
    }
    return -1;
}

int32_t CUTF8CharEncoding::decodeChar(uint32_t& codePoint, const unsigned char* data,
                                      int32_t byteLength, int32_t position) const {
    return utf8DecodeChar(codePoint, data, byteLength, position);
}

namespace {

// Finds and decodes in one pass, so the sequence is not decoded twice as it would be with
// findCharStart followed by decodeChar. Returns the position behind the character.
int32_t utf8DecodeNextChar(uint32_t& codePoint, const unsigned char* data, int32_t byteLength,
                           int32_t position) {
    if (position < 0)
        position = 0;
    for (; position < byteLength; ++position) {
        int32_t next = utf8DecodeChar(codePoint, data, byteLength, position);
        if (next != -1)
            return next;
    }
    return -1;
}

} // namespace

int32_t CUTF8CharEncoding::decodeNextChar(uint32_t& codePoint, const unsigned char* data,
                                          int32_t byteLength, int32_t position) const {
    return utf8DecodeNextChar(codePoint, data, byteLength, position);
}

int32_t CUTF8CharEncoding::decodeChars(uint32_t* codePoints, int32_t maximum, int32_t& count,
                                       const unsigned char* data, int32_t byteLength,
                                       int32_t position, int32_t* starts) const {
    count = 0;
    while (count < maximum) {
        // As in the general form, bytes skipped before a character belong to it.
        if (starts)
            starts[count] = position;
        if (position >= 0 && position < byteLength) {
            // Well-formed sequences without a call; anything malformed
            // through the general decoder.
            const unsigned char lead = data[position];
            if (lead < 0x80) {
                codePoints[count++] = lead;
                ++position;
                continue;
            }
            // Leads C0 and C1 are left out because they could only spell values below 0x80 in a
            // longer form. C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            if (lead >= 0xC2 && lead < 0xE0 && position + 1 < byteLength &&
                isUTF8Continuation(data[position + 1])) {
                codePoints[count++] = (lead & 0x1Fu) << 6 | (data[position + 1] & 0x3Fu);
                position += 2;
                continue;
            }
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
            if (lead >= 0xE0 && lead < 0xF0 && position + 2 < byteLength &&
                isUTF8Continuation(data[position + 1]) && isUTF8Continuation(data[position + 2])) {
                uint32_t value = (lead & 0x0Fu) << 12 | (data[position + 1] & 0x3Fu) << 6 |
                                 (data[position + 2] & 0x3Fu);
                // Refuses overlong forms: E0 80 80 would give 0. Surrogate values pass, so ED A0
                // 80 comes out as 0xD800.
                if (value >= 0x800) {
                    codePoints[count++] = value;
                    position += 3;
                    continue;
                }
            }
            // F0 9F 98 80 gives 0x1F000 | 0x600 = 0x1F600.
            if (lead >= 0xF0 && lead < 0xF5 && position + 3 < byteLength &&
                isUTF8Continuation(data[position + 1]) && isUTF8Continuation(data[position + 2]) &&
                isUTF8Continuation(data[position + 3])) {
                uint32_t value = (lead & 0x07u) << 18 | (data[position + 1] & 0x3Fu) << 12 |
                                 (data[position + 2] & 0x3Fu) << 6 | (data[position + 3] & 0x3Fu);
                // The lead test alone is not enough: F0 80 80 80 is overlong, and F4 90 80 80
                // gives 0x110000, past the last code point.
                if (value >= 0x10000 && value <= kMaxCodePoint) {
                    codePoints[count++] = value;
                    position += 4;
                    continue;
                }
            }
        }
        // Decodes straight into the next free slot, which counts as filled only once count is
        // raised. On -1 position stays behind the last character, so undecodable bytes at the end
        // are left unconsumed.
        int32_t next = utf8DecodeNextChar(codePoints[count], data, byteLength, position);
        if (next == -1)
            break;
        ++count;
        position = next;
    }
    return position;
}

// Shares the search with decodePreviousChar and drops the decoded value, so both agree on where a
// character starts.
int32_t CUTF8CharEncoding::getPreviousCharStart(const unsigned char* data, int32_t byteLength,
                                                int32_t position) const {
    uint32_t codePoint;
    return decodePreviousChar(codePoint, data, byteLength, position);
}

int32_t CUTF8CharEncoding::decodeCharBefore(uint32_t& codePoint, const unsigned char* data,
                                            int32_t byteLength, int32_t position) const {
    if (position > byteLength)
        position = byteLength;
    int32_t p = position - 1;
    while (p >= 0 && isUTF8Continuation(data[p]))
        --p;
    if (p < 0)
        return -1;
    if (data[p] < 0x80) {
        codePoint = data[p];
        return p;
    }
    uint32_t value;
    // The end of the data is set to position, so a sequence reaching past it fails. One that stops
    // short fails too: in C3 A9 A9 with position 3, the sequence from 0 ends at 2, and the answer
    // is -1.
    if (utf8DecodeChar(value, data, position, p) != position)
        return -1;
    codePoint = value;
    return p;
}

int32_t CUTF8CharEncoding::decodePreviousChar(uint32_t& codePoint, const unsigned char* data,
                                              int32_t byteLength, int32_t position) const {
    if (position > byteLength)
        position = byteLength;
    // Decoding within the bytes before position covers both the ASCII byte
    // and the lead byte whose sequence fits there.
    for (int32_t p = position - 1; p >= 0; --p) {
        // A continuation byte cannot start a sequence, so the decoder is asked only at possible
        // starts.
        if (isUTF8Continuation(data[p]))
            continue;
        uint32_t value;
        // A lead whose sequence is cut by position or malformed is passed over, and the walk goes
        // on to earlier bytes. The local value keeps codePoint unchanged until something decodes.
        if (utf8DecodeChar(value, data, position, p) != -1) {
            codePoint = value;
            return p;
        }
    }
    return -1;
}

template <> P<CUTF8CharEncoding> createGlobalInstance<CUTF8CharEncoding>() {
    return make<CUTF8CharEncoding>();
}

} // namespace kivo
