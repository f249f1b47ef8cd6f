/*
 * Runs the loops over longer stretches of text on top of the per-character operations of the
 * concrete encoding. The two decoding loops report the number of characters through count and
 * return the position they stopped at, so a caller can pass it back in to go on.
 */
#include "kivo/CCharEncoding.h"

namespace kivo {

int32_t CCharEncoding::countChars(const unsigned char* data, int32_t byteLength,
                                  int32_t position) const {
    int32_t count = 0;
    if (position < 0)
        position = 0;
    while (position < byteLength) {
        int32_t size = getCharSize(data, byteLength, position);
        if (size == -1) {
            position = findCharStart(data, byteLength, position);
            if (position == -1)
                break;
            size = getCharSize(data, byteLength, position);
            // A second failure ends the count; adding 0 or -1 to the position could keep the loop
            // from ever finishing.
            if (size <= 0)
                break;
        }
        position += size;
        ++count;
    }
    return count;
}

int32_t CCharEncoding::decodeChars(uint32_t* codePoints, int32_t maximum, int32_t& count,
                                   const unsigned char* data, int32_t byteLength,
                                   int32_t position, int32_t* starts) const {
    count = 0;
    while (count < maximum) {
        // The start of a character is where the previous one ended, so the
        // bytes skipped before it belong to it.
        if (starts)
            starts[count] = position;
        int32_t next = decodeNextChar(codePoints[count], data, byteLength, position);
        // Position stays at the end of the last decoded character, so undecodable bytes at the end
        // are not reported as consumed.
        if (next == -1)
            break;
        ++count;
        position = next;
    }
    return position;
}

int32_t CCharEncoding::decodeCharsBackwards(uint32_t* codePoints, int32_t maximum, int32_t& count,
                                            const unsigned char* data, int32_t byteLength,
                                            int32_t position, int32_t* starts) const {
    count = 0;
    while (count < maximum) {
        // The start is known only after decoding, so it is stored afterwards. With 2-byte
        // characters and position 6, the starts are 4, 2 and 0, and 0 is returned.
        int32_t start = decodePreviousChar(codePoints[count], data, byteLength, position);
        if (start == -1)
            break;
        if (starts)
            starts[count] = start;
        ++count;
        position = start;
    }
    return position;
}

} // namespace kivo
