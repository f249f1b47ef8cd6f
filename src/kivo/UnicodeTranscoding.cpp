/*
 * Converts whole texts between UTF-8 and little-endian UTF-16. Each direction has one pass
 * template whose kWrite flag decides whether the loop stores its output or only counts it, so
 * measuring and writing follow the same path and agree on the size. A null out selects the
 * counting form. The passes never check the room at out, so the caller must size it first, from a
 * measuring call or from one of the two bound functions, which look only at single bytes or units.
 */
#include "kivo/UnicodeTranscoding.h"

#include "kivo/Unicode.h"

#include <climits>
#include <cstring>

namespace kivo {

namespace {

// Copying through memcpy allows any address; text offsets are not always multiples of four.
inline uint32_t load32(const unsigned char* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

inline void store32(unsigned char* p, uint32_t word) {
    std::memcpy(p, &word, 4);
}

inline void putUnit(unsigned char* out, uint32_t unit) {
    utf16PutUnit(out, unit);
}

template <bool kWrite>
TranscodedSize utf8ToUTF16Pass(const unsigned char* data, int32_t length, int32_t maxChars,
                               unsigned char* out) {
    // A negative limit becomes INT32_MAX, which no text of int32_t length can exhaust, as each
    // character takes at least one byte.
    int32_t left = maxChars < 0 ? INT32_MAX : maxChars;
    int32_t p = 0;
    int32_t written = 0;
    int32_t characters = 0;
    while (p < length && left > 0) {
        // Eight ASCII bytes become eight units.
        while (left >= 8 && length - p >= 8) {
            const uint32_t a = load32(data + p);
            const uint32_t b = load32(data + p + 4);
            // One byte of 0x80 or more among the eight sends the block to the per-character code,
            // which takes one step before blocks are tried again.
            if ((a | b) & 0x80808080u)
                break;
            if (kWrite) {
                unsigned char* o = out + written;
                // Spreads two bytes over two units. On a little-endian machine "ABCD" loads as
                // 0x44434241; the first store is 0x00420041, the bytes 41 00 42 00, and the second
                // takes C and D from the upper half.
                store32(o, (a & 0xFFu) | (a & 0xFF00u) << 8);
                store32(o + 4, (a >> 16 & 0xFFu) | (a >> 8 & 0xFF0000u));
                store32(o + 8, (b & 0xFFu) | (b & 0xFF00u) << 8);
                store32(o + 12, (b >> 16 & 0xFFu) | (b >> 8 & 0xFF0000u));
            }
            p += 8;
            written += 16;
            characters += 8;
            left -= 8;
        }
        // The block loop may have used up the text or the limit, and data[p] must not be read past
        // the end.
        if (p >= length || left == 0)
            break;
        const unsigned char lead = data[p];
        if (lead < 0x80) {
            if (kWrite)
                putUnit(out + written, lead);
            ++p;
            written += 2;
            ++characters;
            --left;
            continue;
        }
        // The common two- and three-byte forms inline; the rest, and every
        // malformed sequence, through the exact decoder.
        if (lead >= 0xC2 && lead < 0xE0 && length - p >= 2 && isUTF8Continuation(data[p + 1])) {
            // Leads 0xC0 and 0xC1 only begin overlong forms, so from 0xC2 up one continuation byte
            // suffices: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            if (kWrite)
                putUnit(out + written, (lead & 0x1Fu) << 6 | (data[p + 1] & 0x3Fu));
            p += 2;
            written += 2;
            ++characters;
            --left;
            continue;
        }
        if ((lead & 0xF0) == 0xE0 && length - p >= 3 && isUTF8Continuation(data[p + 1]) &&
            isUTF8Continuation(data[p + 2])) {
            const uint32_t unit =
                (lead & 0x0Fu) << 12 | (data[p + 1] & 0x3Fu) << 6 | (data[p + 2] & 0x3Fu);
            // Overlong forms and surrogate values fall through to the decoder, which rejects the
            // first and accepts the second.
            if (unit >= 0x800 && !isSurrogate(unit)) {
                if (kWrite)
                    putUnit(out + written, unit);
                p += 3;
                written += 2;
                ++characters;
                --left;
                continue;
            }
        }
        uint32_t codePoint;
        const int32_t next = utf8DecodeChar(codePoint, data, length, p);
        // Only one byte is skipped, so a valid character right after a broken lead is still found.
        // Skipped bytes do not use up maxChars.
        if (next == -1) {
            ++p;
            continue;
        }
        p = next;
        // Counted before the surrogate test: a decoded surrogate value uses up one of maxChars but
        // adds no bytes and no character.
        --left;
        if (codePoint <= 0xFFFF) {
            if (isSurrogate(codePoint))
                continue;
            if (kWrite)
                putUnit(out + written, codePoint);
            written += 2;
        } else {
            if (kWrite) {
                // U+1F600 becomes D83D DE00, the high unit first.
                putUnit(out + written, highSurrogateOf(codePoint));
                putUnit(out + written + 2, lowSurrogateOf(codePoint));
            }
            written += 4;
        }
        ++characters;
    }
    return TranscodedSize{written, characters};
}

template <bool kWrite>
TranscodedSize utf16ToUTF8Pass(const unsigned char* data, int32_t length, int32_t maxChars,
                               unsigned char* out) {
    int32_t left = maxChars < 0 ? INT32_MAX : maxChars;
    int32_t p = 0;
    int32_t written = 0;
    int32_t characters = 0;
    // An odd last byte is no whole unit and is left unread.
    while (length - p >= 2 && left > 0) {
        // Four ASCII units become four bytes.
        while (left >= 4 && length - p >= 8) {
            const uint32_t a = load32(data + p);
            const uint32_t b = load32(data + p + 4);
            // Each word holds two units; the mask finds any bit above the low seven in either of
            // them.
            if ((a | b) & 0xFF80FF80u)
                break;
            // Packs the low bytes of four units: 0x00420041 and 0x00440043 give 0x44434241, stored
            // as "ABCD" on a little-endian machine.
            if (kWrite)
                store32(out + written, (a & 0xFFu) | (a >> 8 & 0xFF00u) | (b & 0xFFu) << 16 |
                                           (b & 0xFF0000u) << 8);
            p += 8;
            written += 4;
            characters += 4;
            left -= 4;
        }
        if (length - p < 2 || left == 0)
            break;
        uint32_t unit = utf16UnitAt(data, p);
        unsigned char* o = out + written;
        if (unit < 0x80) {
            if (kWrite)
                o[0] = static_cast<unsigned char>(unit);
            p += 2;
            written += 1;
        } else if (unit < 0x800) {
            if (kWrite)
                utf8PutChar(o, unit, 2);
            p += 2;
            written += 2;
        } else if (!isSurrogate(unit)) {
            if (kWrite)
                utf8PutChar(o, unit, 3);
            p += 2;
            written += 3;
        } else if (isHighSurrogate(unit) && length - p >= 4 &&
                   isLowSurrogate(utf16UnitAt(data, p + 2))) {
            if (kWrite)
                utf8PutChar(o, combineSurrogates(unit, utf16UnitAt(data, p + 2)), 4);
            p += 4;
            written += 4;
        } else {
            // A lone surrogate starts no character.
            p += 2;
            // Skips the count and the limit below. Only this unit is passed over, so the one after
            // a lone high surrogate is read on its own.
            continue;
        }
        ++characters;
        --left;
    }
    return TranscodedSize{written, characters};
}

// Bytes of UTF-16 that each UTF-8 byte can produce at most: a character
// takes one lead byte, 4 bytes only from a lead of a four-byte sequence.
struct UTF8Bound {
    // Bytes from 0xF8 up count 4 although they start no character, which only raises the bound.
    unsigned char bytes[256];
    constexpr UTF8Bound() : bytes() {
        for (int b = 0; b < 256; ++b)
            bytes[b] = isUTF8Continuation(static_cast<unsigned char>(b)) ? 0 : b >= 0xF0 ? 4 : 2;
    }
};
constexpr UTF8Bound kUTF8Bound;

int64_t utf16BytesAtMost(const unsigned char* data, int32_t length) {
    // 64 bits wide because ASCII doubles in size, so a long text can need more than INT32_MAX
    // bytes.
    int64_t bound = 0;
    int32_t p = 0;
    for (; length - p >= 4; p += 4) {
        if ((load32(data + p) & 0x80808080u) == 0) {
            // Four ASCII bytes give four units of two bytes.
            bound += 8;
            continue;
        }
        bound += kUTF8Bound.bytes[data[p]] + kUTF8Bound.bytes[data[p + 1]] +
                 kUTF8Bound.bytes[data[p + 2]] + kUTF8Bound.bytes[data[p + 3]];
    }
    for (; p < length; ++p)
        bound += kUTF8Bound.bytes[data[p]];
    return bound;
}

// Each unit gives 1 to 3 bytes; a surrogate counts 2, so a pair gives its 4
// and a lone one, which gives nothing, is over-counted.
int64_t utf8BytesAtMost(const unsigned char* data, int32_t length) {
    // Three bytes for a two-byte unit can also pass INT32_MAX.
    int64_t bound = 0;
    int32_t p = 0;
    for (; length - p >= 8; p += 8) {
        if (((load32(data + p) | load32(data + p + 4)) & 0xFF80FF80u) == 0) {
            bound += 4;
            continue;
        }
        for (int32_t i = 0; i < 8; i += 2) {
            const uint32_t unit = utf16UnitAt(data, p + i);
            // The comparisons add as 0 or 1: "A" gives 1, U+00E9 gives 2, U+20AC gives 3, and the
            // surrogate 0xD83D gives 3 - 1 = 2.
            bound += 1 + (unit >= 0x80) + (unit >= 0x800) - isSurrogate(unit);
        }
    }
    for (; length - p >= 2; p += 2) {
        const uint32_t unit = utf16UnitAt(data, p);
        bound += 1 + (unit >= 0x80) + (unit >= 0x800) - isSurrogate(unit);
    }
    return bound;
}

} // namespace

int64_t utf16BytesAtMostFromUTF8(const unsigned char* data, int32_t byteLength) {
    return utf16BytesAtMost(data, byteLength);
}

int64_t utf8BytesAtMostFromUTF16(const unsigned char* data, int32_t byteLength) {
    return utf8BytesAtMost(data, byteLength);
}

TranscodedSize utf8ToUTF16(const unsigned char* data, int32_t byteLength, int32_t maxChars,
                           unsigned char* out) {
    return out ? utf8ToUTF16Pass<true>(data, byteLength, maxChars, out)
               : utf8ToUTF16Pass<false>(data, byteLength, maxChars, nullptr);
}

TranscodedSize utf16ToUTF8(const unsigned char* data, int32_t byteLength, int32_t maxChars,
                           unsigned char* out) {
    return out ? utf16ToUTF8Pass<true>(data, byteLength, maxChars, out)
               : utf16ToUTF8Pass<false>(data, byteLength, maxChars, nullptr);
}

} // namespace kivo
