/*
 * Walks UTF-16 bytes by character, forwards and backwards, with positions and lengths counted in
 * bytes. Single characters are encoded by the shared Unicode helpers; for decoding, charSizeAt
 * decides what counts as a character and decodeAt reads it. A lone surrogate or a half unit at the
 * end is no character: the strict methods answer -1 there, while the searching ones step over it
 * two bytes at a time. The object holds no state, so calls need no order.
 */
#include "kivo/CUTF16CharEncoding.h"

#include "kivo/Unicode.h"

namespace kivo {

namespace {

// Size of the valid character at position (2 or 4), -1 when none starts there.
int32_t charSizeAt(const unsigned char* data, int32_t byteLength, int32_t position) {
    // Both bytes of the unit must lie inside the data, so a single leftover byte at the end gives
    // -1.
    if (position < 0 || position + 2 > byteLength)
        return -1;
    uint32_t unit = utf16UnitAt(data, position);
    if (!isSurrogate(unit))
        return 2;
    // The length test stands before the second read, so a high surrogate in the last two bytes
    // never causes a read past the end.
    if (isHighSurrogate(unit) && position + 4 <= byteLength &&
        isLowSurrogate(utf16UnitAt(data, position + 2)))
        return 4;
    return -1;
}

// size must come from charSizeAt for the same position, as nothing is checked again here. With
// size 4, the units D83D DE00 combine to U+1F600.
uint32_t decodeAt(const unsigned char* data, int32_t position, int32_t size) {
    uint32_t unit = utf16UnitAt(data, position);
    if (size == 2)
        return unit;
    return combineSurrogates(unit, utf16UnitAt(data, position + 2));
}

} // namespace

int32_t CUTF16CharEncoding::encodeChar(uint32_t codePoint, unsigned char* buffer,
                                       int32_t capacity, int32_t position) const {
    return utf16EncodeChar(codePoint, buffer, capacity, position);
}

int32_t CUTF16CharEncoding::getEncodedSize(uint32_t codePoint) const {
    return utf16EncodedSize(codePoint);
}

int32_t CUTF16CharEncoding::getCharSize(const unsigned char* data, int32_t byteLength,
                                        int32_t position) const {
    return charSizeAt(data, byteLength, position);
}

// Needs an encoded 0 in the data, since no length bounds the loop. Both bytes of a unit must be 0
// to stop it: 41 00 00 00 gives 2, as the 0 in the second byte belongs to the first unit.
int32_t CUTF16CharEncoding::getTerminatedLength(const unsigned char* data) const {
    int32_t length = 0;
    while (data[length] || data[length + 1])
        length += 2;
    return length;
}

// Returns the offset just behind the first index characters, so index 0 gives 0 and an index equal
// to the character count gives the end of the last character. Invalid units that follow it are not
// yet skipped.
int32_t CUTF16CharEncoding::getCharOffset(const unsigned char* data, int32_t byteLength,
                                          int32_t index) const {
    int32_t position = 0;
    for (int32_t i = 0; i < index; ++i) {
        int32_t size;
        // Invalid units are passed without being counted. Asking for more characters than the data
        // holds runs into the end and gives -1.
        while ((size = charSizeAt(data, byteLength, position)) == -1) {
            position += 2;
            if (position >= byteLength)
                return -1;
        }
        position += size;
    }
    return position;
}

int32_t CUTF16CharEncoding::findCharStart(const unsigned char* data, int32_t byteLength,
                                          int32_t position) const {
    if (position < 0)
        position = 0;
    for (; position + 2 <= byteLength; position += 2) {
        if (charSizeAt(data, byteLength, position) != -1)
            return position;
    }
    return -1;
}

int32_t CUTF16CharEncoding::decodeChar(uint32_t& codePoint, const unsigned char* data,
                                       int32_t byteLength, int32_t position) const {
    int32_t size = charSizeAt(data, byteLength, position);
    if (size == -1)
        return -1;
    codePoint = decodeAt(data, position, size);
    return position + size;
}

// Search and decoding are split: findCharStart passes the invalid units, then decodeChar reads at
// a place known to be valid. The result is the position behind the character, and codePoint stays
// unchanged on -1.
int32_t CUTF16CharEncoding::decodeNextChar(uint32_t& codePoint, const unsigned char* data,
                                           int32_t byteLength, int32_t position) const {
    int32_t start = findCharStart(data, byteLength, position);
    return start == -1 ? -1 : decodeChar(codePoint, data, byteLength, start);
}

int32_t CUTF16CharEncoding::decodeChars(uint32_t* codePoints, int32_t maximum, int32_t& count,
                                        const unsigned char* data, int32_t byteLength,
                                        int32_t position, int32_t* starts) const {
    count = 0;
    while (count < maximum) {
        // As in the general form, units skipped before a character belong to it.
        if (starts)
            starts[count] = position;
        // Short path for a unit that is a whole character by itself. Surrogates and positions
        // outside the data fall through to the search below.
        if (position >= 0 && position + 2 <= byteLength) {
            uint32_t unit = utf16UnitAt(data, position);
            if (!isSurrogate(unit)) {
                codePoints[count++] = unit;
                position += 2;
                continue;
            }
        }
        int32_t at = position < 0 ? 0 : position;
        int32_t size = -1;
        for (; at + 2 <= byteLength; at += 2) {
            size = charSizeAt(data, byteLength, at);
            if (size != -1)
                break;
        }
        // Nothing decodable is left. position still stands behind the last character delivered, so
        // trailing invalid units are not reported as consumed.
        if (size == -1)
            break;
        codePoints[count++] = decodeAt(data, at, size);
        position = at + size;
    }
    return position;
}

int32_t CUTF16CharEncoding::getPreviousCharStart(const unsigned char* data, int32_t byteLength,
                                                 int32_t position) const {
    if (position > byteLength)
        position = byteLength;
    for (int32_t p = position - 2; p >= 0; p -= 2) {
        uint32_t unit = utf16UnitAt(data, p);
        if (!isSurrogate(unit))
            return p;
        // A low surrogate counts only with its high surrogate right before it, and the character
        // then starts two bytes earlier. Any other surrogate is passed over and the walk goes on.
        if (isLowSurrogate(unit) && p >= 2 && isHighSurrogate(utf16UnitAt(data, p - 2)))
            return p - 2;
    }
    return -1;
}

// Strict counterpart of decodePreviousChar: the character must end exactly at position. A lone
// surrogate there gives -1 instead of being skipped.
int32_t CUTF16CharEncoding::decodeCharBefore(uint32_t& codePoint, const unsigned char* data,
                                             int32_t byteLength, int32_t position) const {
    if (position > byteLength)
        position = byteLength;
    if (position < 2)
        return -1;
    uint32_t unit = utf16UnitAt(data, position - 2);
    if (!isSurrogate(unit)) {
        codePoint = unit;
        return position - 2;
    }
    if (isLowSurrogate(unit) && position >= 4 && isHighSurrogate(utf16UnitAt(data, position - 4))) {
        codePoint = decodeAt(data, position - 4, 4);
        return position - 4;
    }
    return -1;
}

int32_t CUTF16CharEncoding::decodePreviousChar(uint32_t& codePoint, const unsigned char* data,
                                               int32_t byteLength, int32_t position) const {
    if (position > byteLength)
        position = byteLength;
    for (int32_t p = position - 2; p >= 0; p -= 2) {
        // The low half of a pair gives -1 here, so the walk reaches the high half one step later
        // and finds size 4. For D83D DE00 and position 4, p is 2 first, then 0, which is returned.
        int32_t size = charSizeAt(data, byteLength, p);
        if (size != -1) {
            codePoint = decodeAt(data, p, size);
            return p;
        }
    }
    return -1;
}

template <> P<CUTF16CharEncoding> createGlobalInstance<CUTF16CharEncoding>() {
    return make<CUTF16CharEncoding>();
}

} // namespace kivo
