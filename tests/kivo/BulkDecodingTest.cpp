// The bulk decoders of UTF-8 and UTF-16 take short cuts for well-formed
// characters; they must answer exactly what decoding one character at a
// time answers, malformed input included.
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF8CharEncoding.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kivo;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes units16(std::initializer_list<uint16_t> units) {
    Bytes bytes;
    for (uint16_t unit : units) {
        bytes.push_back(static_cast<unsigned char>(unit));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

struct Decoded {
    std::vector<uint32_t> codePoints;
    std::vector<int32_t> starts;
    int32_t end;
};

// One character at a time: each start is where the previous character ended.
Decoded oneByOne(const ICharEncoding& encoding, const Bytes& bytes, int32_t maximum) {
    Decoded out;
    int32_t position = 0;
    while (static_cast<int32_t>(out.codePoints.size()) < maximum) {
        uint32_t codePoint = 0;
        int32_t next = encoding.decodeNextChar(codePoint, bytes.data(), static_cast<int32_t>(bytes.size()),
                                               position);
        if (next == -1)
            break;
        out.codePoints.push_back(codePoint);
        out.starts.push_back(position);
        position = next;
    }
    out.end = position;
    return out;
}

Decoded inBulk(const ICharEncoding& encoding, const Bytes& bytes, int32_t maximum) {
    std::vector<uint32_t> codePoints(maximum + 1);
    std::vector<int32_t> starts(maximum + 1);
    int32_t count = 0;
    Decoded out;
    out.end = encoding.decodeChars(codePoints.data(), maximum, count, bytes.data(),
                                   static_cast<int32_t>(bytes.size()), 0, starts.data());
    out.codePoints.assign(codePoints.begin(), codePoints.begin() + count);
    out.starts.assign(starts.begin(), starts.begin() + count);
    return out;
}

void expectSameDecoding(const ICharEncoding& encoding, const Bytes& bytes) {
    for (int32_t maximum : {1, 3, 16}) {
        Decoded expected = oneByOne(encoding, bytes, maximum);
        Decoded actual = inBulk(encoding, bytes, maximum);
        EXPECT_EQ(expected.codePoints, actual.codePoints) << "maximum " << maximum;
        EXPECT_EQ(expected.starts, actual.starts) << "maximum " << maximum;
        EXPECT_EQ(expected.end, actual.end) << "maximum " << maximum;
    }
}

} // namespace

TEST(BulkDecodingTest, UTF8AgreesWithSingleCharacterDecoding) {
    const Bytes cases[] = {
        {'a', 0xC3, 0xA9, 0xE6, 0x9D, 0xB1, 0xF0, 0x9F, 0x98, 0x80, 'z'},
        {0x80, 'a', 0xBF},                       // stray continuation bytes
        {0xC0, 0x80, 0xC1, 0xBF, 'a'},           // overlong two-byte forms
        {0xE0, 0x80, 0x80, 0xE0, 0xA0, 0x80},    // overlong, then the smallest three-byte form
        {0xED, 0xA0, 0x80, 0xEF, 0xBF, 0xBF},    // an encoded surrogate, then U+FFFF
        {0xF4, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF},  // beyond U+10FFFF, then U+10FFFF
        {'a', 0xC3},                             // cut short at the end
        {'a', 0xE6, 0x9D},
        {0xE6, 'x', 0xB1},
        {0xF8, 0x88, 0x80, 0x80, 0x80, 'b'},
        {'a', 0xF0, 0x9F, 0x98},                // a four-byte form cut short
        {0xF0, 0x80, 0x80, 0xAF, 0xF0, 0x90, 0x80, 0x80},  // overlong, then the smallest four-byte form
        {0xF5, 0x80, 0x80, 0x80, 0xF0, 0x9F, 0x98, 'x'},   // a lead above U+10FFFF, a broken tail
        {},
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&bytes - cases));
        expectSameDecoding(*getGlobalInstance<CUTF8CharEncoding>(), bytes);
    }
}

TEST(BulkDecodingTest, UTF16AgreesWithSingleCharacterDecoding) {
    Bytes odd = units16({'a', 'b'});
    odd.push_back('c');
    const Bytes cases[] = {
        units16({'a', 0xE9, 0xD83D, 0xDE00, 0xFFFF}),
        units16({0xDC00, 'a', 0xD800}),            // lone surrogates
        units16({0xD800, 0xD800, 0xDC00}),         // a high surrogate before a pair
        units16({0xDE00, 0xD83D}),                 // a pair in the wrong order
        odd,                                       // a byte left over at the end
        {},
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&bytes - cases));
        expectSameDecoding(*getGlobalInstance<CUTF16CharEncoding>(), bytes);
    }
}
