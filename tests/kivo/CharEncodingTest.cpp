/*
 * Pins down the character encodings behind ICharEncoding: UTF-8, UTF-16, UTF-32, Latin-1 and, for
 * identity and direction only, the code page one. The tests take the shared encoding objects from
 * the global registry and feed them small byte buffers. Offsets and lengths are in bytes
 * throughout. Decoding forwards returns the offset after the character, decoding backwards the
 * offset where it starts, and -1 means there is none. Encoding returns the offset after the
 * written bytes, or the unchanged offset when nothing was written.
 */
#include "kivo/CCPCharEncoding.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1CharEncoding.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF32CharEncoding.h"
#include "kivo/CUTF8CharEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kivo;

namespace {

using Bytes = std::vector<unsigned char>;

// UTF-16 units as little-endian bytes.
Bytes units16(std::initializer_list<uint16_t> units) {
    Bytes bytes;
    for (uint16_t unit : units) {
        // The low byte goes first and the cast cuts off the rest, so 0xD800 becomes 00 D8.
        bytes.push_back(static_cast<unsigned char>(unit));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

// These helpers return references to the registry's shared objects and own nothing, so a reference
// is good only while the registry keeps its object.
const ICharEncoding& utf8() { return *getGlobalInstance<CUTF8CharEncoding>(); }
const ICharEncoding& utf16() { return *getGlobalInstance<CUTF16CharEncoding>(); }
const ICharEncoding& utf32() { return *getGlobalInstance<CUTF32CharEncoding>(); }
const ICharEncoding& latin1() { return *getGlobalInstance<CLatin1CharEncoding>(); }
const ICharEncoding& codePage() { return *getGlobalInstance<CCPCharEncoding>(); }

} // namespace

TEST(CharEncodingTest, IdsSpellTheirNameInMemoryOrder) {
    struct Case {
        const ICharEncoding& encoding;
        const char* id;
        const char* name;
    };
    const Case cases[] = {
        {latin1(), "LAT1", "Latin-1"},  {utf8(), "UTF8", "UTF-8"},   {utf16(), "UF16", "UTF-16"},
        {utf32(), "UF32", "UTF-32"},    {codePage(), "CDPG", "CodePage"},
    };
    for (const Case& c : cases) {
        uint32_t id = c.encoding.getId();
        // Compares the id as it lies in memory with the four letters, so the result depends on the
        // byte order of the machine.
        EXPECT_EQ(0, std::memcmp(&id, c.id, 4)) << c.name;
        EXPECT_STREQ(c.name, c.encoding.getName());
    }
    // Stored low byte first, this number is 4C 41 54 31, the letters LAT1.
    EXPECT_EQ(0x3154414Cu, latin1().getId());
}

TEST(CharEncodingTest, EncodingsAreRegistrySingletons) {
    EXPECT_EQ(getGlobalInstance<CUTF8CharEncoding>().get(), getGlobalInstance<CUTF8CharEncoding>().get());
    EXPECT_TRUE(latin1().canDecodeBackwards());
    EXPECT_TRUE(utf8().canDecodeBackwards());
    EXPECT_TRUE(utf16().canDecodeBackwards());
    EXPECT_TRUE(utf32().canDecodeBackwards());
    // The code page encoding is the only one of the five that can't be read backwards.
    EXPECT_FALSE(codePage().canDecodeBackwards());
}

TEST(CharEncodingTest, UTF8DecodesShortestFormsOnly) {
    struct Case {
        Bytes bytes;
        int32_t end;  // -1: no character decodes
        uint32_t codePoint;
    };
    // Overlong forms are refused: C1 BF would give 0x7F, E0 9F BF 0x7FF and F0 8F BF BF 0xFFFF,
    // which all fit in fewer bytes. F4 90 80 80 would be 0x110000, past the last code point. A
    // surrogate such as ED A0 80 does decode, to 0xD800.
    const Case cases[] = {
        {{0x41}, 1, 0x41},
        {{0xC3, 0xA9}, 2, 0xE9},
        {{0xE0, 0xA0, 0x80}, 3, 0x800},
        {{0xEF, 0xBF, 0xBF}, 3, 0xFFFF},
        {{0xF0, 0x90, 0x80, 0x80}, 4, 0x10000},
        {{0xF4, 0x8F, 0xBF, 0xBF}, 4, 0x10FFFF},
        {{0xED, 0xA0, 0x80}, 3, 0xD800},
        {{0xC0, 0x80}, -1, 0},
        {{0xC1, 0xBF}, -1, 0},
        {{0xE0, 0x9F, 0xBF}, -1, 0},
        {{0xF0, 0x8F, 0xBF, 0xBF}, -1, 0},
        {{0xF4, 0x90, 0x80, 0x80}, -1, 0},
        {{0x80}, -1, 0},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, -1, 0},
        {{0xE2, 0x82}, -1, 0},
        {{0xC3, 0x41}, -1, 0},
    };
    for (const Case& c : cases) {
        uint32_t codePoint = 0;
        int32_t end = utf8().decodeChar(codePoint, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0);
        EXPECT_EQ(c.end, end) << std::hex << int(c.bytes[0]);
        // On failure only the returned -1 counts; the code point isn't checked.
        if (c.end != -1)
            EXPECT_EQ(c.codePoint, codePoint);
        uint32_t freeCodePoint = 0;
        // The free function has to agree with the encoding object on where the character ends,
        // failures included.
        EXPECT_EQ(c.end, utf8DecodeChar(freeCodePoint, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0));
    }
}

TEST(CharEncodingTest, UTF8SkipsBytesThatStartNoCharacter) {
    const Bytes bytes = {0x80, 0x41};
    uint32_t codePoint = 0;
    // decodeNextChar steps over the stray 0x80 and decodes the A after it, so the end is 2, where
    // decodeChar would stop with -1.
    EXPECT_EQ(2, utf8().decodeNextChar(codePoint, bytes.data(), 2, 0));
    EXPECT_EQ(0x41u, codePoint);

    const Bytes euro = {0x41, 0xE2, 0x82, 0xAC, 0x42};
    EXPECT_EQ(3, utf8().countChars(euro.data(), 5, 0));
    const Bytes broken = {0x41, 0xFF, 0x42};
    // 0xFF can't start a character and isn't counted, which leaves the A and the B.
    EXPECT_EQ(2, utf8().countChars(broken.data(), 3, 0));
    EXPECT_EQ(1, utf8().findCharStart(euro.data(), 5, 1));
    // Offset 2 lies inside the three-byte euro sign, so the search moves on to the B at 4.
    EXPECT_EQ(4, utf8().findCharStart(euro.data(), 5, 2));
}

TEST(CharEncodingTest, UTF8DecodesBackwards) {
    const Bytes euro = {0x41, 0xE2, 0x82, 0xAC};
    uint32_t codePoint = 0;
    EXPECT_EQ(1, utf8().decodeCharBefore(codePoint, euro.data(), 4, 4));
    EXPECT_EQ(0x20ACu, codePoint);
    EXPECT_EQ(1, utf8().getPreviousCharStart(euro.data(), 4, 4));
    EXPECT_EQ(0, utf8().getPreviousCharStart(euro.data(), 4, 1));
    // Nothing comes before offset 0, which gives -1 and not 0, as 0 is a valid start.
    EXPECT_EQ(-1, utf8().getPreviousCharStart(euro.data(), 4, 0));

    const Bytes loose = {0x41, 0x82, 0xAC};
    // The two trail bytes have no lead byte of their own, so the step back passes over them and
    // reaches the A at 0.
    EXPECT_EQ(0, utf8().decodeCharBefore(codePoint, loose.data(), 3, 3));
    EXPECT_EQ(0x41u, codePoint);
    EXPECT_EQ(0, utf8().decodePreviousChar(codePoint, loose.data(), 3, 3));

    // A lead byte whose sequence does not end at the position.
    const Bytes cut = {0xE2, 0x82, 0xAC, 0x82};
    // The lead byte at 0 starts a sequence that ends at 3, not at 4, so decodeCharBefore gives up.
    // decodePreviousChar goes further back and finds the same character.
    EXPECT_EQ(-1, utf8().decodeCharBefore(codePoint, cut.data(), 4, 4));
    EXPECT_EQ(0, utf8().decodePreviousChar(codePoint, cut.data(), 4, 4));
    EXPECT_EQ(0x20ACu, codePoint);
}

TEST(CharEncodingTest, UTF8EncodesUpToTheLastCodePoint) {
    struct Case {
        uint32_t codePoint;
        Bytes bytes;
    };
    const Case cases[] = {
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0xD800, {0xED, 0xA0, 0x80}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0x110000, {}},
    };
    for (const Case& c : cases) {
        unsigned char buffer[8] = {0};
        int32_t size = static_cast<int32_t>(c.bytes.size());
        EXPECT_EQ(size, utf8().getEncodedSize(c.codePoint));
        // Writing starts at offset 1 to show that the result is a position and not a size. For
        // 0x110000 the size is 0 and the offset comes back unchanged.
        EXPECT_EQ(1 + size, utf8().encodeChar(c.codePoint, buffer, 8, 1));
        EXPECT_EQ(0, std::memcmp(buffer + 1, c.bytes.data(), c.bytes.size()));
        // From offset 1 the bytes need a capacity of 1 + size, but only size is given. The
        // character is left out as a whole and the offset stays at 1.
        if (size > 1)
            EXPECT_EQ(1, utf8().encodeChar(c.codePoint, buffer, size, 1)) << "does not fit";
    }
}

// Only the bit pattern of the lead byte is looked at. 0xC0 and 0xF7 get a length here although no
// valid sequence starts with them; refusing those is left to the decoding. Trail bytes and 0xF8
// upwards give -1.
TEST(CharEncodingTest, UTF8SequenceLengthFromTheLeadByte) {
    const struct {
        unsigned char lead;
        int32_t length;
    } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, -1}, {0xBF, -1}, {0xC0, 2}, {0xDF, 2},
                 {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, -1}, {0xFF, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.length, utf8SequenceLength(c.lead)) << int(c.lead);
}

TEST(CharEncodingTest, UTF16DecodesPairsInBothDirections) {
    const Bytes pair = units16({0xD800, 0xDC00});
    uint32_t codePoint = 0;
    EXPECT_EQ(4, utf16().decodeChar(codePoint, pair.data(), 4, 0));
    EXPECT_EQ(0x10000u, codePoint);
    // Reset before each call, so a value left by the previous one can't pass the check.
    codePoint = 0;
    EXPECT_EQ(0, utf16().decodeCharBefore(codePoint, pair.data(), 4, 4));
    EXPECT_EQ(0x10000u, codePoint);
    codePoint = 0;
    EXPECT_EQ(0, utf16().decodePreviousChar(codePoint, pair.data(), 4, 4));
    EXPECT_EQ(0x10000u, codePoint);
    EXPECT_EQ(4, utf16().getCharSize(pair.data(), 4, 0));
    EXPECT_EQ(1, utf16().countChars(pair.data(), 4, 0));
}

TEST(CharEncodingTest, UTF16SkipsLoneSurrogates) {
    const Bytes lone = units16({0xDC00, 0x0041});
    uint32_t codePoint = 0;
    // A low surrogate without a high one before it is no character. decodeNextChar skips its two
    // bytes and ends after the A, at 4.
    EXPECT_EQ(-1, utf16().decodeChar(codePoint, lone.data(), 4, 0));
    EXPECT_EQ(4, utf16().decodeNextChar(codePoint, lone.data(), 4, 0));
    EXPECT_EQ(0x41u, codePoint);
    EXPECT_EQ(1, utf16().countChars(lone.data(), 4, 0));

    const Bytes trailingHigh = units16({0x0041, 0xD800});
    // The unit just before the end is a high surrogate with nothing after it, so the strict call
    // fails, while the two calls below pass over it to the A at 0.
    EXPECT_EQ(-1, utf16().decodeCharBefore(codePoint, trailingHigh.data(), 4, 4));
    EXPECT_EQ(0, utf16().getPreviousCharStart(trailingHigh.data(), 4, 4));
    EXPECT_EQ(0, utf16().decodePreviousChar(codePoint, trailingHigh.data(), 4, 4));
    EXPECT_EQ(0x41u, codePoint);
    EXPECT_EQ(-1, utf16().getCharSize(trailingHigh.data(), 4, 2));

    const Bytes mixed = units16({0xD800, 0xD800, 0xDC00, 0xDC00, 0x42});
    // The units are a lone high surrogate at 0, a pair at 2, a lone low surrogate at 6 and a B at
    // 8. Only the pair and the B count.
    EXPECT_EQ(2, utf16().countChars(mixed.data(), 10, 0));
    EXPECT_EQ(2, utf16().findCharStart(mixed.data(), 10, 0));
    // Character 1 starts where character 0 ends, before the lone low surrogate.
    EXPECT_EQ(6, utf16().getCharOffset(mixed.data(), 10, 1));
    // The offset of character 2, one past the last, is the byte length; any index beyond that
    // gives -1.
    EXPECT_EQ(10, utf16().getCharOffset(mixed.data(), 10, 2));
    EXPECT_EQ(-1, utf16().getCharOffset(mixed.data(), 10, 3));
}

TEST(CharEncodingTest, UTF16WritesNothingItCannotEncode) {
    unsigned char buffer[8] = {0};
    EXPECT_EQ(0, utf16().getEncodedSize(0xD800));
    EXPECT_EQ(0, utf16().getEncodedSize(0x110000));
    // A surrogate can't be encoded by itself, so nothing is written and the offset 2 comes back.
    EXPECT_EQ(2, utf16().encodeChar(0xD800, buffer, 8, 2));
    // A pair needs four bytes, but from offset 2 a capacity of 4 leaves two. No half pair is
    // written.
    EXPECT_EQ(2, utf16().encodeChar(0x10000, buffer, 4, 2));
    EXPECT_EQ(6, utf16().encodeChar(0x10000, buffer, 8, 2));
    EXPECT_EQ(units16({0xD800, 0xDC00}), Bytes(buffer + 2, buffer + 6));
    EXPECT_EQ(4, utf16().encodeChar(0xE9, buffer, 8, 2));
}

TEST(CharEncodingTest, UTF32TakesEveryUnitAsACharacter) {
    const uint32_t units[] = {0x41, 0xFFFFFFFF, 0xD800, 0};
    const unsigned char* data = reinterpret_cast<const unsigned char*>(units);
    uint32_t codePoint = 0;
    // There is no range check: 0xFFFFFFFF and the surrogate 0xD800 are taken as characters as they
    // stand.
    EXPECT_EQ(8, utf32().decodeChar(codePoint, data, 12, 4));
    EXPECT_EQ(0xFFFFFFFFu, codePoint);
    // 14 bytes hold three whole units and half of a fourth, which isn't counted.
    EXPECT_EQ(3, utf32().countChars(data, 14, 0));
    EXPECT_EQ(12, utf32().getTerminatedLength(data));
    EXPECT_EQ(-1, utf32().decodeChar(codePoint, data, 14, 12));
    EXPECT_EQ(8, utf32().decodePreviousChar(codePoint, data, 12, 12));
    EXPECT_EQ(0xD800u, codePoint);
    // Fewer than four bytes precede offset 3, so no whole unit fits before it.
    EXPECT_EQ(-1, utf32().getPreviousCharStart(data, 12, 3));
    EXPECT_EQ(4, utf32().getEncodedSize(0x7FFFFFFF));
}

TEST(CharEncodingTest, Latin1WritesQuestionMarkAboveFF) {
    unsigned char buffer[2] = {0};
    // A code point above 0xFF still takes its one byte, as a question mark, which is why the
    // encoded size below is 1 even for 0x10FFFF.
    EXPECT_EQ(1, latin1().encodeChar(0x20AC, buffer, 2, 0));
    EXPECT_EQ('?', buffer[0]);
    EXPECT_EQ(2, latin1().encodeChar(0xE9, buffer, 2, 1));
    EXPECT_EQ(0xE9, buffer[1]);
    // Offset 2 is already the end of the buffer, so nothing is written and the offset is returned
    // as it was.
    EXPECT_EQ(2, latin1().encodeChar(0x41, buffer, 2, 2));
    EXPECT_EQ(1, latin1().getEncodedSize(0x10FFFF));
}

// Latin-1 and UTF-32 step by whole units of their width: a trailing part of a
// unit is no character, and a position past the end counts from the end.
TEST(CharEncodingTest, FixedWidthEncodingsStepByWholeUnits) {
    const unsigned char bytes[] = {'A', 'B', 'C', 0};
    const uint32_t units[] = {'A', 'B', 'C', 0};
    struct Case {
        const char* name;
        const ICharEncoding& encoding;
        const unsigned char* data;
        int32_t width;
    };
    const Case cases[] = {
        {"Latin-1", latin1(), bytes, 1},
        {"UTF-32", utf32(), reinterpret_cast<const unsigned char*>(units), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t w = c.width;
        // Three characters without the terminating zero, in bytes: 3 for Latin-1 and 12 for
        // UTF-32.
        const int32_t length = 3 * w;
        const unsigned char* data = c.data;
        const ICharEncoding& e = c.encoding;
        EXPECT_EQ(w, e.getMaxBytesPerChar());
        EXPECT_EQ(length, e.getTerminatedLength(data));

        EXPECT_EQ(-1, e.getCharSize(data, length, -1));
        EXPECT_EQ(w, e.getCharSize(data, length, 0));
        EXPECT_EQ(w, e.getCharSize(data, length, length - w));
        // One byte less cuts into the last unit. For UTF-32 that leaves three of its four bytes,
        // for Latin-1 none.
        EXPECT_EQ(-1, e.getCharSize(data, length - 1, length - w));
        EXPECT_EQ(-1, e.getCharSize(data, length, length));

        EXPECT_EQ(-1, e.findCharStart(data, length, -1));
        EXPECT_EQ(w, e.findCharStart(data, length, w));
        EXPECT_EQ(-1, e.findCharStart(data, length - 1, length - w));
        EXPECT_EQ(-1, e.findCharStart(data, length, length));

        EXPECT_EQ(3, e.countChars(data, length, 0));
        EXPECT_EQ(2, e.countChars(data, length - 1, 0));
        EXPECT_EQ(2, e.countChars(data, length, w));
        EXPECT_EQ(0, e.countChars(data, length, length));
        // A start beyond the end gives a count of 0 and not an error, unlike the offset queries,
        // which return -1.
        EXPECT_EQ(0, e.countChars(data, length, length + w));
        EXPECT_EQ(3, e.countChars(data, length, -1));  // a negative start counts from 0

        EXPECT_EQ(0, e.getCharOffset(data, length, 0));
        EXPECT_EQ(2 * w, e.getCharOffset(data, length, 2));
        EXPECT_EQ(length, e.getCharOffset(data, length, 3));
        EXPECT_EQ(-1, e.getCharOffset(data, length, 4));

        uint32_t codePoint = 0;
        EXPECT_EQ(2 * w, e.decodeNextChar(codePoint, data, length, w));
        EXPECT_EQ(static_cast<uint32_t>('B'), codePoint);
        EXPECT_EQ(-1, e.decodeChar(codePoint, data, length, -1));
        EXPECT_EQ(-1, e.decodeChar(codePoint, data, length - 1, length - w));

        EXPECT_TRUE(e.canDecodeBackwards());
        EXPECT_EQ(-1, e.getPreviousCharStart(data, length, 0));
        EXPECT_EQ(-1, e.getPreviousCharStart(data, length, w - 1));
        EXPECT_EQ(-1, e.getPreviousCharStart(data, length, -1));
        EXPECT_EQ(0, e.getPreviousCharStart(data, length, w));
        EXPECT_EQ(length - w, e.getPreviousCharStart(data, length, length));
        // The position 5 bytes past the end is first brought back to the end, so the last
        // character is found. With a length of 0, as two lines down, that leaves nothing to find.
        EXPECT_EQ(length - w, e.getPreviousCharStart(data, length, length + 5));
        EXPECT_EQ(-1, e.getPreviousCharStart(data, 0, 5));
        codePoint = 0;
        EXPECT_EQ(length - w, e.decodeCharBefore(codePoint, data, length, length + 5));
        EXPECT_EQ(static_cast<uint32_t>('C'), codePoint);
        codePoint = 0;
        EXPECT_EQ(0, e.decodePreviousChar(codePoint, data, length, w));
        EXPECT_EQ(static_cast<uint32_t>('A'), codePoint);
        // The 7 must survive the failed call: the output is written only when a character was
        // decoded.
        codePoint = 7;
        EXPECT_EQ(-1, e.decodeCharBefore(codePoint, data, length, 0));
        EXPECT_EQ(7u, codePoint);

        unsigned char buffer[8] = {0};
        EXPECT_EQ(w, e.encodeChar('Z', buffer, 8, 0));
        // The comma operator decodes first and then yields the code point for the comparison.
        EXPECT_EQ(static_cast<uint32_t>('Z'), (e.decodeChar(codePoint, buffer, 8, 0), codePoint));
        // Writing at w needs a capacity of 2 * w; one byte less and the offset w comes back. A
        // negative offset is an error and gives -1.
        EXPECT_EQ(w, e.encodeChar('Z', buffer, 2 * w - 1, w));
        EXPECT_EQ(-1, e.encodeChar('Z', buffer, 8, -1));
        EXPECT_EQ(w, e.getEncodedSize('Z'));
    }
}

TEST(CharEncodingTest, CharOffsetOfTheCountIsTheByteLength) {
    const Bytes text = {0x61, 0xC3, 0xA9};
    const Bytes wide = units16({0x61, 0xD83D, 0xDE00});
    // Asking for the offset of the character after the last gives the end of the text, so two
    // characters in three bytes give 3. The same holds for the surrogate pair, which counts as one
    // character.
    EXPECT_EQ(3, utf8().getCharOffset(text.data(), 3, 2));
    EXPECT_EQ(-1, utf8().getCharOffset(text.data(), 3, 3));
    EXPECT_EQ(6, utf16().getCharOffset(wide.data(), 6, 2));
    EXPECT_EQ(-1, utf16().getCharOffset(wide.data(), 6, 3));
    EXPECT_EQ(3, latin1().getCharOffset(text.data(), 3, 3));
    EXPECT_EQ(-1, latin1().getCharOffset(text.data(), 3, 4));
    EXPECT_EQ(8, utf32().getCharOffset(text.data(), 8, 2));
    EXPECT_EQ(-1, utf32().getCharOffset(text.data(), 8, 3));
}

TEST(CharEncodingTest, BulkDecodingRecordsWhereEachCharacterStarts) {
    const Bytes text = {0x61, 0xC3, 0xA9, 0x80, 0xF0, 0x9F, 0x98, 0x80};
    uint32_t codePoints[4];
    int32_t starts[4];
    int32_t count = 0;
    // The returned offset tells where to go on decoding; here it is 8, the end of the text, with
    // room left in the array.
    EXPECT_EQ(8, utf8().decodeChars(codePoints, 4, count, text.data(), 8, 0, starts));
    ASSERT_EQ(3, count);
    EXPECT_EQ(0x61u, codePoints[0]);
    EXPECT_EQ(0xE9u, codePoints[1]);
    EXPECT_EQ(0x1F600u, codePoints[2]);
    EXPECT_EQ(0, starts[0]);
    EXPECT_EQ(1, starts[1]);
    EXPECT_EQ(3, starts[2]);  // the skipped byte belongs to the character after it

    // Backwards, the character nearest the end comes first. The room for two is used up before the
    // a at 0, so the returned offset is 1, where the last decoded character starts.
    EXPECT_EQ(1, utf8().decodeCharsBackwards(codePoints, 2, count, text.data(), 8, 8, starts));
    ASSERT_EQ(2, count);
    EXPECT_EQ(0x1F600u, codePoints[0]);
    EXPECT_EQ(0xE9u, codePoints[1]);
    // In this direction the start is the lead byte itself, at 4, and the stray byte at 3 isn't
    // included.
    EXPECT_EQ(4, starts[0]);
    EXPECT_EQ(1, starts[1]);
}
