// Converting between UTF-8 and UTF-16 and searching UTF-8 and UTF-16 text
// take short cuts (runs of ASCII a word at a time, searches on raw text);
// they must answer exactly what decoding and encoding one character at a
// time answers, wherever a multi-byte, malformed or surrogate sequence falls
// within a word.
#include "kivo/CCharacterTables.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CString.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF16String.h"
#include "kivo/CUTF8CharEncoding.h"
#include "kivo/CUTF8String.h"
#include "kivo/String.h"
#include "kivo/UnicodeTranscoding.h"

#include "kivo/CGuardedPage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::CGuardedPage;

namespace {

using Bytes = std::vector<unsigned char>;

// Each unit goes in low byte first, so 0xD83D becomes the bytes 3D D8, the order in which wchar_t
// lies in memory on Windows.
Bytes units16(std::initializer_list<uint16_t> units) {
    Bytes bytes;
    for (uint16_t unit : units) {
        bytes.push_back(static_cast<unsigned char>(unit));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

// The length leaves out the terminating NUL, so a NUL gets into a text only through a piece.
Bytes ascii(const char* text) {
    return Bytes(text, text + std::char_traits<char>::length(text));
}

// The name goes into the failure trace together with the offset; only the bytes reach the code
// under test.
struct Piece {
    const char* name;
    Bytes bytes;
};

// UTF-8 pieces: well-formed of every length, and every way of being malformed.
const std::vector<Piece>& utf8Pieces() {
    // Built on the first call and kept, so the references handed out stay valid for the whole run.
    static const std::vector<Piece> pieces = {
        {"two-byte", {0xC3, 0xA9}},
        {"three-byte", {0xE6, 0x9D, 0xB1}},
        {"four-byte", {0xF0, 0x9F, 0x98, 0x80}},
        {"capital with two bytes", {0xC3, 0x89}},
        {"dotted capital I", {0xC4, 0xB0}},
        {"Kelvin sign", {0xE2, 0x84, 0xAA}},
        {"Deseret capital", {0xF0, 0x90, 0x90, 0x80}},
        {"surrogate value", {0xED, 0xA0, 0x80}},
        {"lone continuation", {0x80}},
        {"two continuations", {0xBF, 0x80}},
        {"overlong two-byte", {0xC0, 0xAF}},
        {"overlong three-byte", {0xE0, 0x80, 0xAF}},
        {"overlong four-byte", {0xF0, 0x80, 0x80, 0xAF}},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}},
        {"lead F5", {0xF5, 0x80, 0x80, 0x80}},
        {"byte FF", {0xFF}},
        {"truncated three-byte", {0xE2, 0x82}},
        {"truncated four-byte", {0xF0, 0x9F, 0x98}},
        {"lead then ASCII", {0xC3, 0x41}},
        {"NUL", {0x00}},
    };
    return pieces;
}

// UTF-16 pieces as units.
const std::vector<Piece>& utf16Pieces() {
    static const std::vector<Piece> pieces = {
        {"two-byte in UTF-8", units16({0x00E9})},
        {"capital with two bytes", units16({0x00C9})},
        {"three-byte in UTF-8", units16({0x6771})},
        {"pair", units16({0xD83D, 0xDE00})},
        {"Deseret capital", units16({0xD801, 0xDC00})},
        {"Kelvin sign", units16({0x212A})},
        {"dotted capital I", units16({0x0130})},
        {"lone high", units16({0xD800})},
        {"lone low", units16({0xDC00})},
        {"reversed pair", units16({0xDC00, 0xD800})},
        {"two highs then low", units16({0xD800, 0xD801, 0xDC01})},
        {"U+07FF", units16({0x07FF})},
        {"U+0800", units16({0x0800})},
        {"U+FFFF", units16({0xFFFF})},
        {"NUL", units16({0x0000})},
    };
    return pieces;
}

// ASCII filler of mixed case, long enough to cover two words on each side.
const char kFiller[] = "aB.dE fGh1JkL-mNo pQrStU_vWx yZ0123";

// piece at offset within ASCII, and once more after the same filler: every
// offset within a word of eight bytes, on both sides of a word boundary.
template <class Build>
void forEveryPlacement(const std::vector<Piece>& pieces, size_t unit, Build build) {
    // The filler has 35 characters. The highest index read is 10 + 17 = 27, so a larger offset or
    // a longer middle run needs a longer filler.
    const Bytes filler = ascii(kFiller);
    for (const Piece& piece : pieces) {
        // Offsets count characters, not bytes: with two-byte units, offset 17 puts the piece at
        // byte 34. In UTF-8, a three-byte piece at offset 3 comes again at 3 + 3 + 11 = 17, so one
        // text tries two places within a word.
        for (size_t offset = 0; offset <= 17; ++offset) {
            Bytes text;
            // For UTF-16 the filler byte is the low half of the unit and a zero follows as the
            // high half; with unit 1 the inner loop adds the byte alone.
            for (size_t i = 0; i < offset; ++i)
                for (size_t k = 0; k < unit; ++k)
                    text.push_back(k == 0 ? filler[i] : 0);
            text.insert(text.end(), piece.bytes.begin(), piece.bytes.end());
            // The filler goes on where the first run stopped, so the ASCII on both sides of the
            // first piece reads as one text with the piece set into it.
            for (size_t i = 0; i < 11; ++i)
                for (size_t k = 0; k < unit; ++k)
                    text.push_back(k == 0 ? filler[i + offset] : 0);
            text.insert(text.end(), piece.bytes.begin(), piece.bytes.end());
            build(piece, offset, text);
        }
    }
}

// Pieces strung together in a fixed pseudo-random order with ASCII runs of
// every length between them.
std::vector<Bytes> mixtures(const std::vector<Piece>& pieces, size_t unit) {
    std::vector<Bytes> texts;
    // The fixed seed gives the same texts on each run, so a failure can be repeated, and two calls
    // with the same arguments return equal lists.
    uint32_t state = 12345;
    auto random = [&state](uint32_t below) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The result is taken
        // from the upper half because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % below;
    };
    for (int t = 0; t < 60; ++t) {
        Bytes text;
        for (int part = 0; part < 12; ++part) {
            // A run has 0 to 19 characters. At 0 two pieces touch and may join into something new:
            // E2 82 followed by the lone continuation 80 is a well-formed three-byte character.
            uint32_t run = random(20);
            // The filler character is drawn in the low byte's step, once per unit; sizeof less one
            // keeps the terminator out of the draw.
            for (uint32_t i = 0; i < run; ++i)
                for (size_t k = 0; k < unit; ++k)
                    text.push_back(k == 0 ? kFiller[random(sizeof(kFiller) - 1)] : 0);
            const Bytes& piece = pieces[random(static_cast<uint32_t>(pieces.size()))].bytes;
            text.insert(text.end(), piece.begin(), piece.end());
        }
        texts.push_back(text);
    }
    return texts;
}

// ---- conversion

struct Converted {
    // Characters are counted apart from the bytes, so a conversion that writes the right bytes but
    // records a wrong length still fails the comparison.
    Bytes bytes;
    int32_t characters;
};

// One character at a time through the encodings' own operations.
Converted oneByOne(const ICharEncoding& from, const ICharEncoding& to, const Bytes& bytes,
                   int32_t maxChars) {
    // This is the reference answer. It calls nothing but the encodings' single-character
    // operations, so it must not be rewritten in terms of the String conversions it is there to
    // judge.
    Converted out{{}, 0};
    int32_t position = 0;
    // The limit counts characters read, not written: one that the target cannot encode still uses
    // up a turn, though it adds nothing to the result.
    for (int32_t read = 0; read < maxChars; ++read) {
        uint32_t codePoint = 0;
        int32_t next =
            from.decodeNextChar(codePoint, bytes.data(), static_cast<int32_t>(bytes.size()), position);
        // -1 means that no further character could be decoded, which ends the text even when the
        // limit is not reached.
        if (next == -1)
            break;
        position = next;
        // A size of 0 means the target encoding has no form for this code point. It is dropped
        // from both the bytes and the count, and reading goes on behind it.
        int32_t size = to.getEncodedSize(codePoint);
        if (size == 0)
            continue;
        unsigned char buffer[4];
        // The announced size must be the size written, since the insert below takes that many
        // bytes from the buffer. Four bytes are enough for a character in either encoding.
        EXPECT_EQ(size, to.encodeChar(codePoint, buffer, 4, 0));
        out.bytes.insert(out.bytes.end(), buffer, buffer + size);
        ++out.characters;
    }
    return out;
}

Converted ofString(const String& text) {
    // The bytes are taken by length and not up to a terminator, so a NUL within the text is
    // compared like any other character.
    const unsigned char* data = static_cast<const unsigned char*>(text->getData());
    return Converted{Bytes(data, data + text->getByteLength()), text->getLength()};
}

// Both results are compared in this form, so a failure shows readable bytes: C3 A9 gives "C3 A9 ".
std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

// The text borrowed where it lies, so that a read past its end or an
// unaligned start meets the short cuts as it is.
String borrowed(const unsigned char* data, size_t size, int32_t charCount, bool utf8) {
    // Nothing keeps the borrowed bytes alive on the string's behalf, so the caller's buffer must
    // outlast it.
    return utf8 ? String(P<IString>(CUTF8String::create(data, static_cast<int>(size), charCount, CString::kBorrow)))
                : String(P<IString>(CUTF16String::create(data, static_cast<int>(size), charCount, CString::kBorrow)));
}

// Converts the text once by String and once by oneByOne, and expects the same bytes and the same
// character count.
void expectSameConversion(const unsigned char* data, size_t size, int32_t charCount, bool fromUTF8) {
    const ICharEncoding& utf8 = *getGlobalInstance<CUTF8CharEncoding>();
    const ICharEncoding& utf16 = *getGlobalInstance<CUTF16CharEncoding>();
    // The reference reads this copy, while the string reads the caller's address. Alignment and
    // the end of memory thus bear on the conversion under test and not on the reference.
    const Bytes text(data, data + size);
    String source = borrowed(data, size, charCount, fromUTF8);
    // The limit comes from the string itself, so a count smaller than the text holds stops both
    // sides at the same character.
    Converted expected = oneByOne(fromUTF8 ? utf8 : utf16, fromUTF8 ? utf16 : utf8, text,
                                  source->getLength());
    Converted actual = ofString(fromUTF8 ? String::toWChar(source) : String::toUTF8(source));
    EXPECT_EQ(hex(expected.bytes), hex(actual.bytes)) << "from " << hex(text);
    EXPECT_EQ(expected.characters, actual.characters) << "from " << hex(text);
}

void expectSameConversion(const Bytes& text, int32_t charCount, bool fromUTF8) {
    expectSameConversion(text.data(), text.size(), charCount, fromUTF8);
}

TEST(FastPathAgreementTest, UTF8ToUTF16MatchesOneCharacterAtATimeAtEveryOffset) {
    // The trace names the piece and offset; without it a failure would show just the bytes.
    forEveryPlacement(utf8Pieces(), 1, [](const Piece& piece, size_t offset, const Bytes& text) {
        SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(offset));
        expectSameConversion(text, -1, true);
    });
    for (const Bytes& text : mixtures(utf8Pieces(), 1))
        expectSameConversion(text, -1, true);
}

TEST(FastPathAgreementTest, UTF16ToUTF8MatchesOneCharacterAtATimeAtEveryOffset) {
    forEveryPlacement(utf16Pieces(), 2, [](const Piece& piece, size_t offset, const Bytes& text) {
        SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(offset));
        expectSameConversion(text, -1, false);
        // A trailing odd byte is no unit.
        Bytes odd = text;
        // At offset 0 a one-unit piece makes 1 + 11 + 1 = 13 units, or 26 bytes; the extra byte
        // makes 27. Both sides are given the odd length and must agree on what to do with the
        // rest.
        odd.push_back('x');
        expectSameConversion(odd, -1, false);
    });
    for (const Bytes& text : mixtures(utf16Pieces(), 2))
        expectSameConversion(text, -1, false);
}

// A string that claims fewer characters than its bytes hold converts only those.
TEST(FastPathAgreementTest, ConversionStopsAtTheStringsCharacterCount) {
    const std::vector<Bytes> utf8Texts = mixtures(utf8Pieces(), 1);
    const std::vector<Bytes> utf16Texts = mixtures(utf16Pieces(), 2);
    // The counts 7, 8 and 9 lie around one word of ASCII in UTF-8, so the limit falls just before,
    // at and just after a point where a word-wise loop would step. With 0 nothing may be
    // converted, although bytes are there.
    for (int32_t count : {0, 1, 7, 8, 9, 23}) {
        SCOPED_TRACE(count);
        for (size_t i = 0; i < 10; ++i) {
            expectSameConversion(utf8Texts[i], count, true);
            expectSameConversion(utf16Texts[i], count, false);
        }
    }
}

// ---- search

struct Found {
    // Both fields are compared, because a search may find the right place and still miscount the
    // characters before it. No match is {-1, -1}.
    int32_t charIndex;
    int32_t byteOffset;
};

bool operator==(const Found& a, const Found& b) {
    return a.charIndex == b.charIndex && a.byteOffset == b.byteOffset;
}

// Lets the test library print the two positions when they differ.
std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << "{" << f.charIndex << ", " << f.byteOffset << "}";
}

struct Character {
    uint32_t codePoint;
    int32_t start;  // where the previous character ended
};

std::vector<Character> charactersOf(const ICharEncoding& encoding, const Bytes& bytes, int32_t maximum) {
    std::vector<Character> out;
    int32_t position = 0;
    // The maximum is the string's own length, so text beyond a smaller claimed count is invisible
    // to the plain search too.
    while (static_cast<int32_t>(out.size()) < maximum) {
        uint32_t codePoint = 0;
        int32_t next =
            encoding.decodeNextChar(codePoint, bytes.data(), static_cast<int32_t>(bytes.size()), position);
        if (next == -1)
            break;
        // Position still holds the start here and moves on afterwards: the bytes 61 C3 A9 62 give
        // characters starting at 0, 1 and 3.
        out.push_back(Character{codePoint, position});
        position = next;
    }
    return out;
}

// The plain search over the characters one at a time.
Found plainSearch(const std::vector<Character>& text, size_t from, const std::vector<uint32_t>& needle,
                  bool ignoreCase) {
    // Folding maps one code point to one code point and is applied to text and needle alike, so a
    // match has as many characters as the needle, though perhaps not as many bytes.
    auto key = [ignoreCase](uint32_t c) { return ignoreCase ? CCharacterTables::toLower(c) : c; };
    // Adding on the left avoids an unsigned subtraction that would wrap when the needle is longer
    // than the text. Searching "aXab" for "ab" from 0 fails at 0 and 1 and returns {2, 2}.
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && key(text[i + k].codePoint) == key(needle[k]))
            ++k;
        if (k == needle.size())
            return Found{static_cast<int32_t>(i), text[i].start};
    }
    return Found{-1, -1};
}

std::vector<uint32_t> codePointsOf(const std::wstring& needle) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < needle.size(); ++i) {
        uint32_t unit = needle[i];
        // Joins a pair into one code point: D801 DC28 gives 0x10000 + 0x400 + 0x28 = 0x10428. The
        // second unit is not checked for being a low surrogate, so needles must hold whole pairs.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < needle.size()) {
            out.push_back(0x10000 + ((unit & 0x3FF) << 10) + (needle[i + 1] & 0x3FF));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

const std::vector<std::wstring>& needles() {
    static const std::vector<std::wstring> all = {
        L"a", L"D", L"e F", L"ijk", L"\u00E9", L"\u00C9q", L"i", L"k", L"\u212A", L"\u0130",
        L"\U00010428", L"\U00010400 ", L"\U0001F600", L"\u6771", L"a\u00E9", L"\u00E9a", L"xyz", L" ",
        L"\u00E9aB.dE", L"1jkl"};
    return all;
}

void expectSameSearches(const unsigned char* data, size_t size, int32_t charCount, bool utf8,
                        const std::vector<std::wstring>& needleList = needles()) {
    // The cast gives both branches of the conditional one type; the two encodings are different
    // classes.
    const ICharEncoding& encoding = utf8 ? static_cast<const ICharEncoding&>(*getGlobalInstance<CUTF8CharEncoding>())
                                         : *getGlobalInstance<CUTF16CharEncoding>();
    const Bytes text(data, data + size);
    String haystack = borrowed(data, size, charCount, utf8);
    std::vector<Character> characters = charactersOf(encoding, text, haystack->getLength());
    for (const std::wstring& needle : needleList) {
        std::vector<uint32_t> wanted = codePointsOf(needle);
        // Each character serves as a starting point, so the search also begins in the middle of
        // words and right behind malformed bytes. An empty text has no starting point, and no
        // search is made in it.
        for (size_t from = 0; from < characters.size(); ++from) {
            // The index and the byte offset must describe the same place; taking both from one
            // decoded character ensures that.
            StringPosition start{static_cast<int32_t>(from), characters[from].start};
            for (bool ignoreCase : {true, false}) {
                StringPosition at = ignoreCase ? haystack->indexOfIgnoreCase(needle.c_str(), start)
                                               : haystack->indexOf(needle.c_str(), start);
                // Turns the end position into the plain search's answer for no match, so that the
                // numbers an end position carries do not matter.
                Found actual = at.isEnd() ? Found{-1, -1} : Found{at.charIndex, at.byteOffset};
                EXPECT_EQ(plainSearch(characters, from, wanted, ignoreCase), actual)
                    << (ignoreCase ? "ignoring case" : "with case") << " from " << from << " in "
                    << hex(text);
            }
        }
    }
}

void expectSameSearches(const Bytes& text, int32_t charCount, bool utf8) {
    expectSameSearches(text.data(), text.size(), charCount, utf8);
}

TEST(FastPathAgreementTest, SearchInUTF8MatchesAPlainSearchAtEveryOffset) {
    forEveryPlacement(utf8Pieces(), 1, [](const Piece& piece, size_t offset, const Bytes& text) {
        SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(offset));
        expectSameSearches(text, -1, true);
    });
    std::vector<Bytes> texts = mixtures(utf8Pieces(), 1);
    // Twenty needles in two modes make 40 searches from each character, each over the rest of the
    // text, so the number of texts here weighs heavily on the running time.
    for (size_t i = 0; i < 20; ++i)
        expectSameSearches(texts[i], -1, true);
    // With a count of 9, a match must lie wholly within the first nine characters; one that begins
    // there and runs past them does not count.
    expectSameSearches(texts[0], 9, true);
}

TEST(FastPathAgreementTest, SearchInUTF16MatchesAPlainSearchAtEveryOffset) {
    forEveryPlacement(utf16Pieces(), 2, [](const Piece& piece, size_t offset, const Bytes& text) {
        SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(offset));
        expectSameSearches(text, -1, false);
    });
    std::vector<Bytes> texts = mixtures(utf16Pieces(), 2);
    for (size_t i = 0; i < 20; ++i)
        expectSameSearches(texts[i], -1, false);
    expectSameSearches(texts[0], 9, false);
}

// Texts shorter than a word, empty ones, every alignment of the start, and
// texts that end where memory does.
TEST(FastPathAgreementTest, ShortUnalignedAndPageEndingTextsMatchToo) {
    CGuardedPage page;
    // Without the page there is no address to place a text at, so the test stops here.
    ASSERT_TRUE(page.isReady());
    const Bytes filler = ascii(kFiller);
    for (bool utf8 : {true, false}) {
        const size_t unit = utf8 ? 1 : 2;
        // The list starts with the empty text, for which conversion is still compared.
        std::vector<Bytes> texts = {Bytes()};
        for (const Piece& piece : utf8 ? utf8Pieces() : utf16Pieces()) {
            // With 0 to 3 characters in front and nothing behind, the text ends on the piece
            // itself, so a truncated sequence is the last thing before the end.
            for (size_t before = 0; before <= 3; ++before) {
                Bytes text;
                for (size_t i = 0; i < before; ++i)
                    for (size_t k = 0; k < unit; ++k)
                        text.push_back(k == 0 ? filler[i] : 0);
                text.insert(text.end(), piece.bytes.begin(), piece.bytes.end());
                texts.push_back(text);
            }
        }
        for (const Bytes& text : texts) {
            // Gap 0 ends the text at the page's edge. Each further byte shifts the start by one,
            // so the eight gaps cover each alignment within a word, odd addresses for UTF-16
            // included.
            for (size_t gap = 0; gap < 8; ++gap) {
                SCOPED_TRACE(std::string(utf8 ? "UTF-8 " : "UTF-16 ") + hex(text) + " gap " + std::to_string(gap));
                const unsigned char* at = page.place(text, gap);
                expectSameConversion(at, text.size(), -1, utf8);
                expectSameSearches(at, text.size(), -1, utf8);
            }
        }
        // A longer text ending at the page, so that the word loops run up to it.
        for (const Bytes& text : mixtures(utf8 ? utf8Pieces() : utf16Pieces(), unit)) {
            const unsigned char* at = page.place(text, 0);
            expectSameConversion(at, text.size(), -1, utf8);
            expectSameSearches(at, text.size(), -1, utf8);
        }
    }
}

// Needles longer than the short cut keeps keys for take the general search.
TEST(FastPathAgreementTest, LongNeedlesMatchAPlainSearch) {
    // One copy is 39 units: 35 of filler, two single units and a pair. Three copies let the
    // needles of 63 to 65 units match at unit 5 and again at 44, while the one of 80 fits at 5
    // alone.
    const std::wstring base = L"aB.dE fGh1JkL-mNo pQrStU_vWx yZ0123\u00E9\u212A\U0001F600";
    std::wstring text16;
    for (int i = 0; i < 3; ++i)
        text16 += base;
    std::vector<std::wstring> longNeedles;
    // Lengths are in UTF-16 units. The first three needles contain one pair, so they have 62, 63
    // and 64 characters; the needle of 80 contains two and has 78.
    for (size_t length : {63, 64, 65, 80}) {
        std::wstring needle = text16.substr(5, length);
        longNeedles.push_back(needle);
        // Swapping the case of the ASCII letters makes a needle that matches when case is ignored
        // but not otherwise.
        for (wchar_t& c : needle)
            c = (c >= L'a' && c <= L'z') ? c - 32 : (c >= L'A' && c <= L'Z') ? c + 32 : c;
        longNeedles.push_back(needle);
        // The text has no exclamation mark, so this needle agrees up to its last character and
        // must still be refused.
        longNeedles.push_back(needle + L"!");
    }
    String wide = String::fromWChar(text16.c_str());
    String narrow = String::toUTF8(wide);
    const unsigned char* data16 = static_cast<const unsigned char*>(wide->getData());
    const unsigned char* data8 = static_cast<const unsigned char*>(narrow->getData());
    expectSameSearches(data16, static_cast<size_t>(wide->getByteLength()), -1, false, longNeedles);
    expectSameSearches(data8, static_cast<size_t>(narrow->getByteLength()), -1, true, longNeedles);
}

// One 64 KB block shown over and over at consecutive addresses: a text of
// hundreds of megabytes that takes no more memory than the block.
class CRepeatedBlock {
public:
    // Windows maps views at multiples of 64 KB, so blocks of this size can follow one another
    // without a gap. A smaller block could not.
    static const size_t kBlock = 65536;

    // A failing step leaves m_base null or m_mapped short of m_times, and isReady reports it, so
    // callers must ask before they read.
    CRepeatedBlock(const Bytes& block, size_t times) : m_times(times) {
        // INVALID_HANDLE_VALUE asks for a section backed by the paging file and not by a file on
        // disk.
        m_section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlock, nullptr);
        if (!m_section)
            return;
        if (void* view = MapViewOfFile(m_section, FILE_MAP_WRITE, 0, 0, kBlock)) {
            std::copy(block.begin(), block.begin() + std::min(block.size(), kBlock), static_cast<unsigned char*>(view));
            // The writable view can go at once: the section keeps the contents, and the views
            // mapped below show them read-only.
            UnmapViewOfFile(view);
        }
        // Find room for every view, then map them into it.
        void* room = VirtualAlloc(nullptr, kBlock * times, MEM_RESERVE, PAGE_NOACCESS);
        if (!room)
            return;
        // Views can be mapped only at free addresses, so the reservation has to be released first.
        // If something else takes part of the range in between, mapping there fails and the loop
        // below stops.
        VirtualFree(room, 0, MEM_RELEASE);
        m_base = static_cast<unsigned char*>(room);
        for (; m_mapped < times; ++m_mapped)
            if (!MapViewOfFileEx(m_section, FILE_MAP_READ, 0, 0, kBlock, m_base + m_mapped * kBlock))
                break;
    }
    ~CRepeatedBlock() {
        // Unmaps just the views that were made, which also covers a constructor that stopped
        // halfway.
        for (size_t i = 0; i < m_mapped; ++i)
            UnmapViewOfFile(m_base + i * kBlock);
        if (m_section)
            CloseHandle(m_section);
    }
    bool isReady() const { return m_base && m_mapped == m_times; }
    const unsigned char* data() const { return m_base; }
    size_t size() const { return kBlock * m_times; }

private:
    HANDLE m_section = nullptr;
    unsigned char* m_base = nullptr;
    size_t m_times = 0;
    size_t m_mapped = 0;
};

// Lead bytes of four-byte sequences count four bytes each in the bound, so
// about 512 MB of them bound the result beyond what a string holds; such text
// is measured exactly, and converts to just the characters it has.
TEST(FastPathAgreementTest, ABoundBeyondWhatAStringHoldsIsMeasuredExactly) {
    // Every byte but the first two of a block is a lead with no continuation behind it, so a block
    // adds just "ab" to the result.
    Bytes block(CRepeatedBlock::kBlock, 0xF0);
    block[0] = 'a';
    block[1] = 'b';
    // 8200 blocks are 537,395,200 bytes, which still fits int32_t. Their 65,534 lead bytes each,
    // at four bytes apiece, bound the result at over 2,149,515,200 bytes, beyond INT32_MAX at
    // 2,147,483,647. Fewer blocks may not pass that limit.
    const size_t times = 8200;
    CRepeatedBlock text(block, times);
    ASSERT_TRUE(text.isReady()) << "no room for " << text.size() << " bytes of views";
    EXPECT_GT(utf16BytesAtMostFromUTF8(text.data(), static_cast<int32_t>(text.size())), int64_t(INT32_MAX));

    String wide = String::toWChar(borrowed(text.data(), text.size(), -1, true));
    // Two characters from each block make 16,400; the loops below index the units by this length,
    // so a wrong one stops the test.
    ASSERT_EQ(wide->getLength(), static_cast<int32_t>(2 * times));
    const wchar_t* units = static_cast<const wchar_t*>(wide->getData());
    EXPECT_EQ(std::count(units, units + 2 * times, L'a'), static_cast<std::ptrdiff_t>(times));
    // The first four units come from the first two blocks, so this checks the order across a seam.
    EXPECT_EQ(std::wstring(units, 4), L"abab");
}

} // namespace
