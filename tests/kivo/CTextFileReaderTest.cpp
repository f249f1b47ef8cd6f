/*
 * Checks a reader that decodes a whole source to text and hands out its lines. The first tests pin
 * single rules: which byte order mark is recognised, what a hint does when there is none, how
 * lines are cut, counted and joined, and how files are shared. The agreement tests then run the
 * reader against a plain implementation in namespace reference, on generated and hand-picked
 * bytes, with expectAgreement comparing text, lines, count and joined rest. CTricklingStream
 * stands in for sources that deliver slowly or in short reads.
 */
#include "kivo/CTextFileReader.h"

#include "kivo/CException.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/CStringInStream.h"
#include "kivo/IInStream.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/Unicode.h"

#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::wideText;

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::wstring>;

P<CMemoryIOStream> streamOf(const Bytes& bytes) {
    // The handle to the new block goes at the end of the statement, so the stream has to hold the
    // block itself.
    return CMemoryIOStream::create(CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data()).get());
}

P<CTextFileReader> readerOf(const Bytes& bytes, int hint = CTextFileReader::kHintUTF8) {
    // The caller gets no handle to the stream; after this statement it lives on only if the reader
    // holds it.
    return make<CTextFileReader>(streamOf(bytes).get(), hint);
}

// Leaves the reader behind its last line, so a test that wants to read again has to call reset
// first.
Lines linesOf(ITextFileReader& reader) {
    Lines all;
    while (reader.hasMoreLines())
        all.push_back(wideText(reader.readLine()));
    return all;
}

std::wstring readLineError(ITextFileReader& reader) {
    try {
        reader.readLine();
    } catch (const CException& error) {
        EXPECT_TRUE(error.getType()->isEmpty());
        return wideText(error.getMessage());
    }
    // Differs from the reader's message, so a call that fails to throw shows up as an unequal text
    // in the caller's check.
    return L"(nothing thrown)";
}

// Hands out its bytes a few at a time, after one read that finds nothing yet
// (unless told not to wait), as a pipe or a file still being written does.
class CTricklingStream : public CObject, public virtual IInStream {
public:
    CTricklingStream(const Bytes& bytes, int32_t chunk, bool waitsFirst = true)
        : m_bytes(bytes), m_chunk(chunk), m_waited(!waitsFirst) {}

    int64_t getPosition() override { return static_cast<int64_t>(m_at); }
    // Reports no size, so a reader cannot size its buffer from it and has to read until the end.
    int64_t getSize() override { return -1; }
    bool isClosed() override { return false; }
    void close() override {}
    P<IURI> getURI() override { return nullptr; }
    void readFully(void* buffer, int32_t count) override { read(buffer, count); }
    int32_t read(void* buffer, int32_t count) override {
        // The first read gives 0 bytes while isEndOfStream still says false. A reader that took 0
        // for the end would come back with an empty text.
        if (!m_waited) {
            m_waited = true;
            return 0;
        }
        // The smallest of what is asked for, the chunk and what is left: for 4096 asked, a chunk
        // of 1000 and 300 bytes left it is 300.
        size_t n = std::min<size_t>({static_cast<size_t>(count), static_cast<size_t>(m_chunk), m_bytes.size() - m_at});
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return static_cast<int32_t>(n);
    }
    int32_t readBuffer(void* buffer, int32_t count) override { return read(buffer, count); }
    void skipFully(int32_t) override {}
    int32_t skip(int32_t) override { return 0; }
    int32_t skipBytes(int32_t) override { return 0; }
    bool isEndOfStream() override { return m_at == m_bytes.size(); }

private:
    Bytes m_bytes;
    int32_t m_chunk;
    size_t m_at = 0;
    // True once the empty first read is over, or from the start when the stream is told not to
    // wait.
    bool m_waited;
};

// Every hint, and one the reader does not know.
const int kAllHints[] = {CTextFileReader::kHintCodePage, CTextFileReader::kHintLatin1,
                         CTextFileReader::kHintUTF8,     CTextFileReader::kHintUTF16,
                         CTextFileReader::kHintUTF32,    CTextFileReader::kHintUTF8OrCodePage,
                         99};

// mark is the code the detector must give; text is what remains once the mark is skipped and the
// rest decoded.
struct MarkCase {
    const char* name;
    Bytes bytes;
    int mark;
    std::wstring text;
};

} // namespace

TEST(CTextFileReaderTest, RecognisesEveryByteOrderMarkAndDecodesTheRest) {
    using R = CTextFileReader;
    // Some rows fix less obvious rules. A unit cut short at the end is left out, and a U+0000 ends
    // the text. The "-" after a UTF-7 mark is dropped once, and only after "+/v8": "+/v8--a"
    // leaves "-a", while "+/v9-" leaves "-". Two bytes are enough for the BOCU-1 mark, so a
    // following 0x28 stays in the text as "(".
    const MarkCase cases[] = {
        {"UTF-8", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, R::kMarkUTF8, L"\u00E9"},
        {"UTF-16 BE", {0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}, R::kMarkUTF16BigEndian, L"AB"},
        {"UTF-16 LE", {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}, R::kMarkUTF16LittleEndian, L"AB"},
        {"UTF-16 LE mark alone", {0xFF, 0xFE}, R::kMarkUTF16LittleEndian, L""},
        {"UTF-16 BE pair", {0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, R::kMarkUTF16BigEndian, L"\U0001F600"},
        {"UTF-32 BE", {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41, 0x00, 0x01, 0xF6, 0x00},
         R::kMarkUTF32BigEndian, L"A\U0001F600"},
        {"UTF-32 LE", {0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x00, 0x00},
         R::kMarkUTF32LittleEndian, L"A\u00E9"},
        {"UTF-16 LE, a stray last byte", {0xFF, 0xFE, 0x7B, 0x00, 0x7D, 0x00, 0x0A}, R::kMarkUTF16LittleEndian, L"{}"},
        {"UTF-16 BE, a stray last byte", {0xFE, 0xFF, 0x00, 0x7B, 0x00, 0x7D, 0x0A}, R::kMarkUTF16BigEndian, L"{}"},
        {"UTF-32 LE, a stray last byte", {0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42},
         R::kMarkUTF32LittleEndian, L"A"},
        {"UTF-32 LE ends at U+0000", {0xFF, 0xFE, 0x00, 0x00, 0x41, 0, 0, 0, 0, 0, 0, 0, 0x42, 0, 0, 0},
         R::kMarkUTF32LittleEndian, L"A"},
        // U+FEFF in UTF-7: "+/v" and the unit's last four bits with two bits
        // of what follows; a "-" after "+/v8" ends the shift and goes with it.
        {"UTF-7 +/v8", {0x2B, 0x2F, 0x76, 0x38, 0x61}, R::kMarkUTF7, L"a"},
        {"UTF-7 +/v8-", {0x2B, 0x2F, 0x76, 0x38, 0x2D, 0x61}, R::kMarkUTF7, L"a"},
        {"UTF-7 +/v8--", {0x2B, 0x2F, 0x76, 0x38, 0x2D, 0x2D, 0x61}, R::kMarkUTF7, L"-a"},
        {"UTF-7 +/v9", {0x2B, 0x2F, 0x76, 0x39, 0x61}, R::kMarkUTF7, L"a"},
        {"UTF-7 +/v+", {0x2B, 0x2F, 0x76, 0x2B, 0x61}, R::kMarkUTF7, L"a"},
        {"UTF-7 +/v/", {0x2B, 0x2F, 0x76, 0x2F, 0x61}, R::kMarkUTF7, L"a"},
        {"UTF-7 mark alone", {0x2B, 0x2F, 0x76, 0x38}, R::kMarkUTF7, L""},
        {"UTF-7 mark and its end alone", {0x2B, 0x2F, 0x76, 0x38, 0x2D}, R::kMarkUTF7, L""},
        {"UTF-7 +/v9-", {0x2B, 0x2F, 0x76, 0x39, 0x2D}, R::kMarkUTF7, L"-"},
        {"UTF-1", {0xF7, 0x64, 0x4C, 0x61}, R::kMarkUTF1, L"a"},
        {"UTF-EBCDIC", {0xDD, 0x73, 0x66, 0x73, 0x61}, R::kMarkUTFEBCDIC, L"a"},
        {"SCSU", {0x0E, 0xFE, 0xFF, 0x61}, R::kMarkSCSU, L"a"},
        {"BOCU-1, two bytes skipped", {0xFB, 0xEE, 0x28, 0x61}, R::kMarkBOCU1, L"(a"},
        {"GB-18030", {0x84, 0x31, 0x95, 0x33, 0x61}, R::kMarkGB18030, L"a"},
        {"no mark", {0x61, 0x62}, R::kNoMark, L"ab"},
        {"plain +/ text", {0x2B, 0x2F, 0x2D, 0x78}, R::kNoMark, L"+/-x"},
        {"+/ alone", {0x2B, 0x2F}, R::kNoMark, L"+/"},
        {"+/v alone", {0x2B, 0x2F, 0x76}, R::kNoMark, L"+/v"},
        {"+/v and no mark byte", {0x2B, 0x2F, 0x76, 0x61}, R::kNoMark, L"+/va"},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The detector is given four bytes at most, the length of the longest mark. The "-" that
        // may follow "+/v8" is a fifth byte, so the reader has to look at it separately.
        EXPECT_EQ(R::detectByteOrderMark(c.bytes.data(), static_cast<int32_t>(std::min<size_t>(4, c.bytes.size()))),
                  c.mark);
        EXPECT_EQ(wideText(readerOf(c.bytes)->getText()), c.text);
    }
}

TEST(CTextFileReaderTest, TestsTheLongerMarksOnlyWhenEnoughBytesAreThere) {
    using R = CTextFileReader;
    struct Case {
        Bytes bytes;
        int32_t n;
        int mark;
    };
    // n limits what may be looked at, even where the array holds more. FF FE 00 00 is UTF-32 with
    // four bytes but UTF-16 with three, so the longer mark has to be tried first and only when all
    // its bytes are there. FF FE 00 41 stays UTF-16 because the fourth byte is not zero.
    const Case cases[] = {
        {{0xFF, 0xFE, 0x00, 0x00}, 4, R::kMarkUTF32LittleEndian},
        {{0xFF, 0xFE, 0x00, 0x00}, 3, R::kMarkUTF16LittleEndian},
        {{0xFF, 0xFE, 0x00, 0x41}, 4, R::kMarkUTF16LittleEndian},
        {{0x00, 0x00, 0xFE, 0xFF}, 3, R::kNoMark},
        {{0x00, 0x41, 0x00, 0x42}, 4, R::kNoMark},
        {{0xDD, 0x73, 0x66, 0x00}, 4, R::kNoMark},
        {{0x84, 0x31, 0x95, 0x00}, 4, R::kNoMark},
        {{0xEF, 0xBB, 0xBF, 0x00}, 2, R::kNoMark},
        {{0xEF, 0xBB, 0xBF, 0x00}, 4, R::kMarkUTF8},
        {{0xFE, 0xFF, 0x00, 0x00}, 2, R::kMarkUTF16BigEndian},
        {{0xFB, 0xEE, 0x00, 0x00}, 2, R::kMarkBOCU1},
        {{0x2B, 0x2F, 0x76, 0x2B}, 4, R::kMarkUTF7},
        {{0x2B, 0x2F, 0x76, 0x2F}, 4, R::kMarkUTF7},
        {{0x2B, 0x2F, 0x76, 0x39}, 4, R::kMarkUTF7},
        {{0x2B, 0x2F, 0x76, 0x38}, 3, R::kNoMark},
        {{0xFF, 0xFE, 0x00, 0x00}, 1, R::kNoMark},
        {{0xFF, 0xFE, 0x00, 0x00}, 0, R::kNoMark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + " n=" + std::to_string(c.n));
        EXPECT_EQ(R::detectByteOrderMark(c.bytes.data(), c.n), c.mark);
    }
}

TEST(CTextFileReaderTest, GivesTheLengthOfEachMark) {
    // Indexed by mark code. Code 0 has no bytes to skip, and codes outside 0 to 11 give -1, so a
    // caller must not use the result as an offset unchecked.
    const int32_t lengths[] = {0, 3, 2, 2, 4, 4, 4, 3, 4, 3, 2, 4};
    for (int code = 0; code < 12; ++code)
        EXPECT_EQ(CTextFileReader::getByteOrderMarkLength(code), lengths[code]) << code;
    EXPECT_EQ(CTextFileReader::getByteOrderMarkLength(12), -1);
    EXPECT_EQ(CTextFileReader::getByteOrderMarkLength(-1), -1);
}

TEST(CTextFileReaderTest, DecodesUnmarkedBytesByTheHint) {
    char acp[2] = {static_cast<char>(0xE9), 'x'};
    wchar_t acpText[3] = {};
    // The system code page differs between machines, so Windows supplies the expected text. The
    // test needs a page that reads 0xE9 and x as two characters; one that takes 0xE9 as a lead
    // byte stops it here.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, acp, 2, acpText, 2), 2);
    struct Case {
        const char* name;
        Bytes bytes;
        int hint;
        std::wstring text;
    };
    // Hint 99 is unknown and falls back to the code page. The last row gives a Latin-1 hint to
    // bytes with a UTF-8 mark, and the mark decides.
    const Case cases[] = {
        {"code page", {0xE9, 0x78}, CTextFileReader::kHintCodePage, acpText},
        {"unknown hint reads the code page", {0xE9, 0x78}, 99, acpText},
        {"Latin-1", {0xE9, 0x78}, CTextFileReader::kHintLatin1, L"\u00E9x"},
        {"UTF-8", {0xC3, 0xA9, 0x78}, CTextFileReader::kHintUTF8, L"\u00E9x"},
        {"UTF-8 ends at U+0000", {0x61, 0x00, 0x62}, CTextFileReader::kHintUTF8, L"a"},
        {"UTF-16", {0x41, 0x00, 0x42, 0x00}, CTextFileReader::kHintUTF16, L"AB"},
        {"UTF-32", {0x41, 0x00, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00}, CTextFileReader::kHintUTF32,
         L"A\U0001F600"},
        {"a mark wins over the hint", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, CTextFileReader::kHintLatin1, L"\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideText(readerOf(c.bytes, c.hint)->getText()), c.text);
    }
    // The zero ends the lines as well as the text, so "b" is not handed out.
    EXPECT_EQ(linesOf(*readerOf({0x61, 0x00, 0x62}, CTextFileReader::kHintUTF8)), Lines{L"a"});
}

// The system code page's text of the bytes.
std::wstring inCodePage(const Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    // Starts with one unit for each byte and is then cut to the number Windows reports, since a
    // multi-byte page gives fewer units than bytes.
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), static_cast<int>(text.size()),
                                                        &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

// For texts that the library wrote (UTF-8) or someone wrote by hand in the code page.
TEST(CTextFileReaderTest, ReadsWellFormedUTF8AsUTF8AndAnythingElseInTheCodePage) {
    // One bad sequence sends the whole text to the code page, not just the bad part. C1 81 would
    // decode to 0x41, an "A" that fits in one byte, so it is overlong and not well formed.
    const struct {
        const char* name;
        Bytes bytes;
        bool utf8;
    } cases[] = {
        {"ASCII", {0x61, 0x62}, true},
        {"UTF-8 of two, three and four bytes", {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, true},
        {"a byte that starts no UTF-8", {0x43, 0x61, 0x66, 0xE9, 0x21}, false},
        {"UTF-8 cut short at the end", {0x61, 0xE2, 0x82}, false},
        {"an overlong form", {0xC1, 0x81}, false},
        {"a lone continuation byte", {0x61, 0x80}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring expected = c.utf8 ? wideText(String::wideFromUTF8(c.bytes.data(), static_cast<int>(c.bytes.size())))
                                       : inCodePage(c.bytes);
        EXPECT_EQ(wideText(readerOf(c.bytes, CTextFileReader::kHintUTF8OrCodePage)->getText()), expected);
    }
    // A fixed expected text, so that the test does not rest on the library's own wideFromUTF8
    // alone.
    EXPECT_EQ(wideText(readerOf({0xC3, 0xA9}, CTextFileReader::kHintUTF8OrCodePage)->getText()), L"\u00E9");
}

TEST(CTextFileReaderTest, HandsOutTheLinesWithoutTheirBreaks) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // A run of breaks counts as one, so blank lines between others vanish and a final break adds
    // no line. A break at the very start is different: it ends an empty first line, which is kept.
    const Case cases[] = {
        {"CR", "a\rb", {L"a", L"b"}},
        {"LF", "a\nb", {L"a", L"b"}},
        {"CRLF", "a\r\nb", {L"a", L"b"}},
        {"empty lines vanish", "a\r\n\r\nb\n", {L"a", L"b"}},
        {"last line without a break", "x\ny", {L"x", L"y"}},
        {"leading break", "\nx", {L"", L"x"}},
        {"one line", "only", {L"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CTextFileReader> reader = readerOf(Bytes(c.text.begin(), c.text.end()));
        // The count is taken before reading and must not move the cursor, or linesOf would come
        // back short.
        EXPECT_EQ(reader->getLineCount(), static_cast<int32_t>(c.lines.size()));
        EXPECT_EQ(linesOf(*reader), c.lines);
        EXPECT_EQ(wideText(reader->getText()), std::wstring(c.text.begin(), c.text.end()));
    }
}

TEST(CTextFileReaderTest, JoinsTheRemainingLinesAndResetsToTheFirst) {
    P<CTextFileReader> reader = readerOf({0xEF, 0xBB, 0xBF, 0x61, 0x0D, 0x0A, 0x0D, 0x0A, 0x62, 0x0A});
    EXPECT_EQ(wideText(reader->getText()), L"a\r\n\r\nb\n");
    EXPECT_EQ(reader->getLineCount(), 2);
    // getText keeps the breaks as they were, while readToEnd joins the lines with a single line
    // feed, so CR LF CR LF between a and b becomes one LF and the final break is lost.
    EXPECT_EQ(wideText(reader->readToEnd()), L"a\nb");
    EXPECT_FALSE(reader->hasMoreLines());
    EXPECT_TRUE(reader->readToEnd()->isEmpty());
    reader->reset();
    EXPECT_EQ(linesOf(*reader), (Lines{L"a", L"b"}));

    P<CTextFileReader> three = readerOf({'1', '\n', '2', '\n', '3'});
    EXPECT_EQ(wideText(three->readLine()), L"1");
    // The count covers all lines, including the one already read.
    EXPECT_EQ(three->getLineCount(), 3);
    EXPECT_EQ(wideText(three->readToEnd()), L"2\n3");
}

TEST(CTextFileReaderTest, AnEmptySourceHasNoLines) {
    P<CTextFileReader> reader = readerOf({});
    EXPECT_TRUE(reader->getText()->isEmpty());
    EXPECT_FALSE(reader->hasMoreLines());
    EXPECT_EQ(reader->getLineCount(), 0);
    EXPECT_TRUE(reader->readToEnd()->isEmpty());
    EXPECT_EQ(readLineError(*reader), L"Error readline. No more lines to read");
}

TEST(CTextFileReaderTest, ReadingPastTheLastLineThrowsAndChangesNothing) {
    P<CTextFileReader> reader = readerOf({'a', '\n', 'b'});
    linesOf(*reader);
    EXPECT_EQ(readLineError(*reader), L"Error readline. No more lines to read");
    // Asked twice, so that the first error is shown to leave the reader as it was; reset still
    // brings back both lines.
    EXPECT_EQ(readLineError(*reader), L"Error readline. No more lines to read");
    reader->reset();
    EXPECT_EQ(linesOf(*reader), (Lines{L"a", L"b"}));
}

TEST(CTextFileReaderTest, ReadsAStreamFromItsPositionAndKeepsItOpen) {
    P<CMemoryIOStream> stream = streamOf({'s', 'k', 'i', 'p', 'k', 'e', 'p', 't'});
    // Reading starts at the stream's current position, here behind "skip", and goes to its end.
    // The stream stays open because it belongs to the caller.
    stream->seek(4);
    P<CTextFileReader> reader = make<CTextFileReader>(stream.get(), CTextFileReader::kHintCodePage);
    EXPECT_EQ(wideText(reader->getText()), L"kept");
    EXPECT_FALSE(stream->isClosed());
    EXPECT_TRUE(stream->isEndOfStream());
}

// Multi-byte characters straddle the 1 KB copy rounds, and a source that has
// nothing yet is waited for.
TEST(CTextFileReaderTest, DecodesASourceThatArrivesInChunks) {
    // Characters of two, three and four bytes and a dash make 10 bytes, 11 with the break, so 300
    // lines give 3300 bytes. With chunks of 1000 the third ends at byte 3000, which is offset 8 of
    // a line and so just before the last byte of the four-byte character.
    std::string line = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80-";
    std::wstring wideLine = L"\u00E9\u20AC\U0001F600-";
    Bytes bytes;
    std::wstring expected;
    for (int i = 0; i < 300; ++i) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\n');
        expected += wideLine + L"\n";
    }
    for (int32_t chunk : {1, 1000, 4096}) {
        SCOPED_TRACE(chunk);
        P<CTricklingStream> source = make<CTricklingStream>(bytes, chunk);
        P<CTextFileReader> reader = make<CTextFileReader>(source.get(), CTextFileReader::kHintUTF8);
        EXPECT_EQ(wideText(reader->getText()), expected);
        EXPECT_EQ(reader->getLineCount(), 300);
    }
}

TEST(CTextFileReaderTest, PassesOnTheErrorsOfItsSource) {
    P<CStringInStream> closed = make<CStringInStream>("text");
    closed->close();
    EXPECT_THROW(make<CTextFileReader>(closed.get(), 0), CStreamClosedError);
    // The cast gives the null pointer the type of the stream constructor's argument, since make
    // has to pass on a typed value.
    EXPECT_THROW(make<CTextFileReader>(static_cast<IInStream*>(nullptr), 0), CInvalidArgError);
}

class CTextFileReaderFileTest : public ::testing::Test {
protected:
    P<IURI> uriOf(const std::wstring& path) { return toUri(String(path.c_str())); }

    ScratchFolder folder;
};

TEST_F(CTextFileReaderFileTest, ReadsAFileByItsURI) {
    // A UTF-16 little-endian mark, "one", CR LF, the euro sign and a CR. The hint passed below is
    // the code page, so the right lines show that the mark is obeyed for files too.
    std::wstring path = folder.write(L"notes.txt", {0xFF, 0xFE, 'o', 0, 'n', 0, 'e', 0, '\r', 0, '\n', 0,
                                                    0xAC, 0x20, 0x0D, 0x00});
    P<CTextFileReader> reader = make<CTextFileReader>(*uriOf(path), CTextFileReader::kHintCodePage);
    EXPECT_EQ(linesOf(*reader), (Lines{L"one", L"\u20AC"}));
}

TEST_F(CTextFileReaderFileTest, KeepsTheFileOpenUntilReleasedAndLetsOthersReadAndWrite) {
    std::wstring path = folder.write(L"held.txt", {'x'});
    P<CTextFileReader> reader = make<CTextFileReader>(*uriOf(path), 0);
    // Opening for writing succeeds only if the reader's own handle was opened with both read and
    // write sharing.
    HANDLE shared = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(shared, INVALID_HANDLE_VALUE);
    // Closed before the exclusive attempt, which would otherwise fail because of this handle and
    // prove nothing about the reader.
    CloseHandle(shared);
    // A share mode of 0 fails while another handle to the file is open, so the refusal shows that
    // the reader still holds the file.
    HANDLE exclusive = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Releasing the last reference closes the file, and the same exclusive open then succeeds.
    reader = nullptr;
    exclusive = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
    CloseHandle(exclusive);
}

TEST_F(CTextFileReaderFileTest, AMissingFileMakesNoReader) {
    EXPECT_THROW(make<CTextFileReader>(*uriOf(folder.file(L"absent.txt")), 0), CFileNotFoundError);
}

// ---- UTF-16 of an odd byte count

namespace {

// Units of every width class the decoding meets: ASCII, line breaks, a tab,
// Latin-1, the euro sign and a CJK character; no U+0000 and no surrogate.
std::wstring unitsOfText(size_t count) {
    static const wchar_t kCycle[] = L"{\"key\": \"caf\u00e9 \u20ac\u6f22\"}\r\n\tZ";
    // The array size includes the closing zero, which must not get into the text, since decoding
    // ends at U+0000.
    const size_t cycle = sizeof kCycle / sizeof kCycle[0] - 1;
    std::wstring units;
    for (size_t i = 0; i < count; ++i)
        units += kCycle[i % cycle];
    return units;
}

// The mark, the units in the given order, and the first byte of one more
// unit, which is never 0 (the stray byte).
Bytes utf16BytesWithStrayByte(const Bytes& mark, const std::wstring& units, bool bigEndian) {
    Bytes bytes = mark;
    // The extra unit U+6F22 is written like the others and then loses its second byte. That leaves
    // 0x22 in little-endian order and 0x6F in big-endian, neither of them zero.
    for (wchar_t unit : units + L'\u6f22') {
        bytes.push_back(static_cast<uint8_t>(bigEndian ? unit >> 8 : unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(bigEndian ? unit & 0xFF : unit >> 8));
    }
    bytes.pop_back();
    return bytes;
}

} // namespace

// A stray last byte is no unit: the text is that of the whole units before
// it, the same on every reading, whatever the heap holds beyond the bytes.
TEST(CTextFileReaderTest, LeavesOutTheStrayLastByteOfOddLengthUTF16) {
    struct Form {
        const char* name;
        Bytes mark;
        bool bigEndian;
        std::vector<int> hints;
    };
    // With a mark the hint must not matter, so all hints are tried, the unknown one included.
    // Without a mark only the UTF-16 hint leads to this decoding.
    const std::vector<int> every(std::begin(kAllHints), std::end(kAllHints));
    const Form forms[] = {
        {"little-endian mark", {0xFF, 0xFE}, false, every},
        {"big-endian mark", {0xFE, 0xFF}, true, every},
        {"no mark, UTF-16 hint", {}, false, {CTextFileReader::kHintUTF16}},
    };
    std::vector<size_t> counts;
    for (size_t n = 1; n < 64; n += 2)
        counts.push_back(n);
    // Larger odd lengths, among them two around 4096 and one just past a full read round, where
    // the stray byte arrives in a read of its own if there is no mark.
    for (size_t n : {4095, 4097, 26 * 1024 + 1, 65535, CTextFileReader::kReadRound + 1})
        counts.push_back(n);
    for (const Form& form : forms) {
        for (size_t n : counts) {
            // n counts the bytes behind the mark: 5 bytes are two whole units and the stray one,
            // and 1 byte gives an empty text.
            const std::wstring whole = unitsOfText(n / 2);
            const Bytes bytes = utf16BytesWithStrayByte(form.mark, whole, form.bigEndian);
            for (int hint : form.hints) {
                SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(n) + " bytes, hint " +
                             std::to_string(hint));
                for (int reading = 0; reading < 3; ++reading)
                    ASSERT_EQ(wideText(readerOf(bytes, hint)->getText()), whole);
            }
        }
    }
}

// ---- agreement with the reader's first, general form

namespace {

// The reader as it first was: the whole source copied through a memory
// stream in 1 KB rounds, the text decoded by the string conversions, and the
// lines cut from the text by the tokenizer's rules. The fast paths (UTF-8 kept
// as bytes, lines decoded from them) must give exactly what it gives.
namespace reference {

bool isWellFormedUTF8(const uint8_t* bytes, int32_t length) {
    uint32_t codePoint;
    for (int32_t position = 0; position < length;) {
        if (bytes[position] < 0x80) {
            ++position;
            continue;
        }
        // Gives the position behind the sequence, or -1 if it is malformed. An empty input counts
        // as well formed.
        position = utf8DecodeChar(codePoint, bytes, length, position);
        if (position == -1)
            return false;
    }
    return true;
}

String wideUpToNul(const String& text) {
    String wide = String::toWChar(text);
    const wchar_t* data = static_cast<const wchar_t*>(wide->getData());
    // The length of -1 measures the text anew up to its first zero, which cuts off what follows. A
    // null string has no data to measure and becomes the default string.
    return data ? String::fromWChar(data, -1) : String();
}

String decodeUTF32(const uint8_t* bytes, int32_t length, bool bigEndian) {
    // The division drops an unfinished last unit: 9 bytes give two units. The units are put
    // together byte by byte, so neither alignment nor the machine's byte order matters.
    std::vector<unsigned int> units(static_cast<size_t>(length / 4));
    for (size_t i = 0; i < units.size(); ++i) {
        const uint8_t* b = bytes + 4 * i;
        units[i] = bigEndian ? (unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3])
                             : (unsigned(b[3]) << 24 | unsigned(b[2]) << 16 | unsigned(b[1]) << 8 | b[0]);
    }
    return wideUpToNul(String::fromUTF32(units.data(), static_cast<int>(units.size())));
}

// The code page hint has no case of its own; it shares the default with unknown hints.
String decodeByHint(const uint8_t* bytes, int32_t length, int hint) {
    const char* text = reinterpret_cast<const char*>(bytes);
    switch (hint) {
    case CTextFileReader::kHintLatin1:
        return String::fromLatin1(text, length);
    case CTextFileReader::kHintUTF8:
        return String::wideFromUTF8(bytes, length);
    case CTextFileReader::kHintUTF8OrCodePage:
        return isWellFormedUTF8(bytes, length) ? String::wideFromUTF8(bytes, length)
                                               : String::fromCodePage(text, length);
    case CTextFileReader::kHintUTF16:
        return String::wideFromUTF16(bytes, length);
    case CTextFileReader::kHintUTF32:
        return decodeUTF32(bytes, length, false);
    default:
        return String::fromCodePage(text, length);
    }
}

String decodeByMark(uint8_t* bytes, int32_t length, int mark) {
    switch (mark) {
    case CTextFileReader::kMarkUTF16BigEndian:
        // Swaps in place, so the caller's bytes are changed and must not be decoded a second time.
        // The bound i + 1 leaves a stray last byte alone and keeps the swap within the buffer.
        for (int32_t i = 0; i + 1 < length; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
        return String::wideFromUTF16(bytes, length);
    case CTextFileReader::kMarkUTF16LittleEndian:
        return String::wideFromUTF16(bytes, length);
    case CTextFileReader::kMarkUTF32BigEndian:
        return decodeUTF32(bytes, length, true);
    case CTextFileReader::kMarkUTF32LittleEndian:
        return decodeUTF32(bytes, length, false);
    // Marks without a decoder of their own, such as UTF-7 and GB-18030, are skipped and the rest
    // is read as UTF-8.
    default:
        return String::wideFromUTF8(bytes, length);
    }
}

String textOf(const Bytes& source, int hint) {
    P<CMemoryIOStream> buffer = CMemoryIOStream::create();
    P<CMemoryIOStream> input = streamOf(source);
    buffer->copyFrom(*input, nullptr, 1024, nullptr);
    // Copying leaves the buffer at its end, so it has to go back before the head is read.
    buffer->seek(0);
    uint8_t head[4] = {};
    int32_t n = buffer->readBuffer(head, sizeof head);
    int mark = CTextFileReader::detectByteOrderMark(head, n);
    P<IMemoryBlock> block = buffer->getMemoryBlock();
    int32_t skipped = CTextFileReader::getByteOrderMarkLength(mark);
    // The size is checked before the byte behind the mark is read, as the source may end there.
    // For 2B 2F 76 38 2D 61 the skip grows from 4 to 5 and "a" is left.
    if (mark == CTextFileReader::kMarkUTF7 && head[3] == 0x38 && block->getSize() > skipped &&
        block->getData()[skipped] == 0x2D)
        ++skipped;
    int32_t length = block->getSize() - skipped;
    // Points into the block, which stays alive through the handle above until decoding is done.
    uint8_t* rest = block->getData() + skipped;
    if (length <= 0)
        return String();
    return mark == CTextFileReader::kNoMark ? decodeByHint(rest, length, hint) : decodeByMark(rest, length, mark);
}

bool isBreak(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

// Every run of breaks ends a line; the text ends at its first U+0000.
Lines linesOf(const String& text) {
    std::wstring wide = wideText(text);
    wide.resize(std::wcslen(wide.c_str()));
    Lines lines;
    // Each pass takes the characters up to a break and then skips the whole run of breaks. "\nx"
    // gives an empty line and "x", because only a break at position 0 can follow no characters;
    // "a\r\n\r\nb\n" gives a and b.
    for (size_t at = 0; at < wide.size();) {
        size_t end = at;
        while (end < wide.size() && !isBreak(wide[end]))
            ++end;
        lines.push_back(wide.substr(at, end - at));
        while (end < wide.size() && isBreak(wide[end]))
            ++end;
        at = end;
    }
    return lines;
}

// readToEnd's joining: no separator while the joined text is still empty.
std::wstring joined(const Lines& lines, size_t from) {
    std::wstring text;
    for (size_t i = from; i < lines.size(); ++i) {
        // The test is on the joined text and not on the index, so an empty first line leaves no
        // break in front: "" and "x" give "x".
        if (!text.empty())
            text += L'\n';
        text += lines[i];
    }
    return text;
}

// A line as the tokenizer makes it: the empty string, or a new wide copy.
String lineString(const std::wstring& line) {
    return line.empty() ? String() : String::fromWChar(line.data(), static_cast<int>(line.size()));
}

} // namespace reference

// The same characters in the same kind of string.
void expectSameString(const String& actual, const String& expected) {
    EXPECT_EQ(wideText(actual), wideText(expected));
    // Equal characters are not enough. A reader that keeps UTF-8 bytes inside must still hand out
    // wide, terminated strings, and null where the general form gives null.
    EXPECT_EQ(actual->getEncodingId(), expected->getEncodingId());
    EXPECT_EQ(actual->getLength(), expected->getLength());
    EXPECT_EQ(actual->getByteLength(), expected->getByteLength());
    EXPECT_EQ(actual->isTerminated(), expected->isTerminated());
    EXPECT_EQ(actual->isNull(), expected->isNull());
}

void expectLines(ITextFileReader& reader, const Lines& lines, size_t from) {
    for (size_t i = from; i < lines.size(); ++i) {
        // This assertion leaves only expectLines when it fails, not the calling test. It keeps
        // readLine from throwing when the reader runs out of lines too early.
        ASSERT_TRUE(reader.hasMoreLines()) << "line " << i;
        expectSameString(reader.readLine(), reference::lineString(lines[i]));
    }
    EXPECT_FALSE(reader.hasMoreLines());
    EXPECT_EQ(readLineError(reader), L"Error readline. No more lines to read");
}

// The reader over source gives the reference's text, lines, count and
// joined rest, whichever it is asked for first.
void expectAgreement(const Bytes& bytes, int hint, const std::function<P<IInStream>()>& source) {
    // source is a function because each of the two readers below uses up a stream and needs a
    // fresh one from the beginning.
    const String text = reference::textOf(bytes, hint);
    const Lines lines = reference::linesOf(text);
    const int32_t count = static_cast<int32_t>(lines.size());

    P<CTextFileReader> textFirst = make<CTextFileReader>(source().get(), hint);
    expectSameString(textFirst->getText(), text);
    EXPECT_EQ(textFirst->getLineCount(), count);
    expectLines(*textFirst, lines, 0);
    // Asked again after all lines were read, since cutting lines must not change the text.
    expectSameString(textFirst->getText(), text);

    P<CTextFileReader> linesFirst = make<CTextFileReader>(source().get(), hint);
    // Here a line is asked for before the text, so the reader must produce it without getText
    // having been called. Without lines there is nothing to read, and the count check still runs.
    if (count > 0)
        expectSameString(linesFirst->readLine(), reference::lineString(lines[0]));
    EXPECT_EQ(linesFirst->getLineCount(), count);
    // Starts at 1 because the first line was already taken. With no lines the loop does not run
    // and the rest is empty.
    std::wstring rest = reference::joined(lines, 1);
    expectSameString(linesFirst->readToEnd(), rest.empty() ? String() : String::fromWChar(rest.c_str()));
    EXPECT_FALSE(linesFirst->hasMoreLines());
    // After reset the lines are cut a second time and the text is asked for last, the reverse of
    // the order used above.
    linesFirst->reset();
    expectLines(*linesFirst, lines, 0);
    expectSameString(linesFirst->getText(), text);
}

void expectAgreement(const Bytes& bytes, int hint) {
    expectAgreement(bytes, hint, [&] { return P<IInStream>(streamOf(bytes)); });
}

// Starts with no mark at all and lists "+/v8" with and without its "-", because the reader treats
// those two differently.
const Bytes kAllMarks[] = {
    {},
    {0xEF, 0xBB, 0xBF},
    {0xFE, 0xFF},
    {0xFF, 0xFE},
    {0x00, 0x00, 0xFE, 0xFF},
    {0xFF, 0xFE, 0x00, 0x00},
    {0x2B, 0x2F, 0x76, 0x38},
    {0x2B, 0x2F, 0x76, 0x38, 0x2D},
    {0x2B, 0x2F, 0x76, 0x39},
    {0xF7, 0x64, 0x4C},
    {0xDD, 0x73, 0x66, 0x73},
    {0x0E, 0xFE, 0xFF},
    {0xFB, 0xEE},
    {0x84, 0x31, 0x95, 0x33},
};

// Pieces that the decodings and the line cutting treat each in their own way:
// breaks of every kind, well-formed UTF-8 of each length, bytes that start no
// sequence, cut-short and overlong sequences, surrogate values, values beyond
// U+10FFFF, and UTF-16 and UTF-32 units.
const char* const kPieces[] = {
    "a", "Zq", " ", "\t", "plain words ", "\r", "\n", "\r\n", "\n\r", "\r\r\n\n",
    "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xBF", "\xC0\xAF", "\xC1", "\xE2\x82", "\xF0\x9F\x98",
    "\xED\xA0\x80", "\xED\xB0\x80", "\xED\xA0\xBD\xED\xB8\x80", "\xE0\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80", "\xFF",
    "\xFE", "\x3D\xD8\x00\xDE", "\x0D\x00\x0A\x00", "\x00\xF6\x01\x00", "A\x00\x00\x00", "\x00\xD8",
};

// Carries its state in seed, so successive calls go on in one fixed sequence and a failure can be
// repeated.
Bytes randomText(uint32_t& seed, size_t pieces) {
    Bytes bytes;
    for (size_t i = 0; i < pieces; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper 16 bits, because the low bits of such a generator repeat after short
        // periods.
        uint32_t pick = seed >> 16;
        // About one pick in 61 is a lone zero byte, which ends some texts early.
        if (pick % 61 == 0) {
            bytes.push_back(0);
            continue;
        }
        const size_t count = sizeof kPieces / sizeof kPieces[0];
        const size_t index = pick % count;
        // The UTF-16 and UTF-32 pieces hold 0 bytes of their own.
        const char* piece = kPieces[index];
        // strlen would stop at the first zero and take one byte of "\x0D\x00\x0A\x00" instead of
        // four. The last five pieces therefore have fixed lengths, four bytes each and two for the
        // very last. New pieces belong before them, or these numbers must change.
        size_t length = index >= count - 5 ? 4 : std::strlen(piece);
        if (index == count - 1)
            length = 2;
        bytes.insert(bytes.end(), piece, piece + length);
    }
    return bytes;
}

} // namespace

TEST(CTextFileReaderAgreementTest, GivesTheGeneralReadersResultsForEveryMarkHintAndLineEnding) {
    uint32_t seed = 20261227;
    for (const Bytes& mark : kAllMarks) {
        for (int round = 0; round < 40; ++round) {
            Bytes bytes = mark;
            // The sizes run from 0 to 57 pieces in steps of three and come round twice in 40
            // rounds, so for every mark there are texts with nothing behind it.
            Bytes text = randomText(seed, static_cast<size_t>(round % 20) * 3);
            bytes.insert(bytes.end(), text.begin(), text.end());
            for (int hint : kAllHints) {
                SCOPED_TRACE(::testing::PrintToString(bytes) + " hint " + std::to_string(hint));
                expectAgreement(bytes, hint);
                // Stops at the first disagreement; otherwise one fault could fill the output with
                // thousands of similar cases.
                if (HasFailure())
                    return;
            }
        }
    }
}

// Whole lines of text where the fast paths take something else than ASCII:
// lines that decode to nothing, breaks around them, a text ending early.
TEST(CTextFileReaderAgreementTest, AgreesWhereLinesDecodeToNothing) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of literals with zeros inside; built from a plain
    // pointer, "\0\nx" would be empty. In "a\n\x80\nb" read as UTF-8 the middle line decodes to
    // nothing, the two breaks meet, and the lines are a and b. A reader that cut the bytes before
    // decoding would see an empty line there.
    const std::string texts[] = {
        ""s, "\x80"s, "\x80\n"s, "\n\x80"s, "\x80\n\x80"s, "a\n\x80\nb"s, "a\n\xED\xA0\x80\r\nb"s, "\xED\xA0\x80\nx"s,
        "\xC0\r\n\r\n\xC1\nz"s, "a\n\xFF"s, "\r\n"s, "\n\n\n"s, "\n\x80\nq"s, "x\x80\x80\x80"s, "\x80 \n"s,
        "\xF0\x9F\x98\x80\n\xF0\x9F"s, "a\r\xE2\x82\r\n\xE2\x82\xAC"s, "one\0two"s, "\0\nx"s, "\x80\0\n"s, "\n\0"s,
    };
    for (const std::string& text : texts) {
        Bytes bytes(text.begin(), text.end());
        for (int hint : {CTextFileReader::kHintUTF8, CTextFileReader::kHintUTF8OrCodePage}) {
            SCOPED_TRACE(::testing::PrintToString(bytes) + " hint " + std::to_string(hint));
            expectAgreement(bytes, hint);
            // The second hint reads malformed bytes in the code page when there is no mark. With
            // the mark in front, the same bytes go through the UTF-8 decoding under both hints.
            Bytes marked = {0xEF, 0xBB, 0xBF};
            marked.insert(marked.end(), bytes.begin(), bytes.end());
            expectAgreement(marked, hint);
        }
    }
}

// The reader takes its source in rounds of kReadRound bytes, fewer where the
// source hands out less: each piece that spans two bytes or more is placed
// across such a border, in a long text, read whole and in short reads.
TEST(CTextFileReaderAgreementTest, AgreesAcrossTheBordersOfItsReads) {
    struct Case {
        const char* name;
        Bytes mark;
        Bytes piece;
        int hint;
    };
    // The marked rows carry hints that do not match their marks where the encoding is not UTF-8,
    // so a wrong choice of decoder shows up too.
    const Case cases[] = {
        {"CR|LF", {}, {'\r', '\n'}, CTextFileReader::kHintUTF8},
        {"LF|CR", {0xEF, 0xBB, 0xBF}, {'\n', '\r'}, CTextFileReader::kHintUTF8},
        {"two bytes", {}, {0xC3, 0xA9}, CTextFileReader::kHintUTF8OrCodePage},
        {"three bytes", {0xEF, 0xBB, 0xBF}, {0xE2, 0x82, 0xAC}, CTextFileReader::kHintCodePage},
        {"four bytes", {}, {0xF0, 0x9F, 0x98, 0x80}, CTextFileReader::kHintUTF8},
        {"a surrogate value", {}, {'\n', 0xED, 0xA0, 0x80, '\n'}, CTextFileReader::kHintUTF8},
        {"a UTF-16 pair", {0xFF, 0xFE}, {0x3D, 0xD8, 0x00, 0xDE, 0x0D, 0x00, 0x0A, 0x00}, CTextFileReader::kHintUTF8},
        {"a UTF-16 big-endian pair", {0xFE, 0xFF}, {0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x0A}, CTextFileReader::kHintUTF8},
        {"a UTF-32 unit", {}, {0x00, 0xF6, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00}, CTextFileReader::kHintUTF32},
        {"a UTF-32 big-endian unit", {0x00, 0x00, 0xFE, 0xFF}, {0x00, 0x01, 0xF6, 0x00}, CTextFileReader::kHintUTF8},
    };
    const size_t border = CTextFileReader::kReadRound;
    for (const Case& c : cases) {
        // Filler of whole units with line breaks, in the piece's encoding.
        const bool bigEndian = c.mark == Bytes{0xFE, 0xFF} || c.mark == Bytes{0x00, 0x00, 0xFE, 0xFF};
        // Bytes per filler unit: 4 for a UTF-32 mark or hint, 2 for a UTF-16 mark, otherwise 1.
        // The three-byte UTF-8 mark falls under the last case.
        const size_t unit = c.mark.size() == 4 || c.hint == CTextFileReader::kHintUTF32 ? 4
                          : c.mark.size() == 2 ? 2 : 1;
        // before is how many bytes of the piece lie in front of the border. For E2 82 AC, 1 puts
        // E2 before it and 82 AC behind; 0 starts the piece right at the border, and 3 ends it
        // there.
        for (size_t before = 0; before < c.piece.size() + 1; ++before) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(before) + " bytes before the border");
            Bytes bytes = c.mark;
            for (size_t at = 0; bytes.size() < border - before; ++at) {
                Bytes character(unit, 0);
                // The value goes into the lowest byte of the unit, which is the last one in
                // big-endian order. Every seventeenth unit is a line feed, so many lines lie
                // before the border.
                character[bigEndian ? unit - 1 : 0] = at % 17 == 16 ? '\n' : static_cast<uint8_t>('a' + at % 26);
                bytes.insert(bytes.end(), character.begin(), character.end());
            }
            // Whole units may overshoot the target, so the surplus is cut. That can halve a unit
            // and put the piece out of step with those before it; the reference decodes the same
            // bytes, so both must still agree.
            bytes.resize(border - before);
            bytes.insert(bytes.end(), c.piece.begin(), c.piece.end());
            for (int i = 0; i < 40; ++i)
                bytes.push_back(static_cast<uint8_t>(i % 9 == 0 ? '\n' : 'k'));
            // Makes the total even, so that these cases are about the border and not about a stray
            // last byte.
            if (unit == 2 && bytes.size() % 2)
                bytes.push_back(' ');
            expectAgreement(bytes, c.hint);
            // The first chunk size can end a short read just where the piece begins. The second,
            // an odd number, ends reads at places unrelated to the round.
            for (int32_t chunk : {static_cast<int32_t>(border - before), 4093}) {
                SCOPED_TRACE(chunk);
                expectAgreement(bytes, c.hint,
                                [&] { return P<IInStream>(make<CTricklingStream>(bytes, chunk, false)); });
            }
        }
    }
}

// Marks and multi-byte characters split over reads of one, two and three bytes.
TEST(CTextFileReaderAgreementTest, AgreesOverASourceOfShortReads) {
    uint32_t seed = 77;
    for (const Bytes& mark : kAllMarks) {
        Bytes bytes = mark;
        Bytes text = randomText(seed, 40);
        bytes.insert(bytes.end(), text.begin(), text.end());
        // No read delivers a four-byte mark whole. After FF FE the source still looks like UTF-16,
        // and only the next two bytes can make it UTF-32, so the reader must gather enough bytes
        // before it decides.
        for (int32_t chunk : {1, 2, 3}) {
            for (int hint : {CTextFileReader::kHintUTF8, CTextFileReader::kHintUTF8OrCodePage}) {
                SCOPED_TRACE(::testing::PrintToString(bytes) + " chunk " + std::to_string(chunk));
                // The last argument turns off the empty first read, so short reads are the only
                // difference from the in-memory stream.
                expectAgreement(bytes, hint, [&] { return P<IInStream>(make<CTricklingStream>(bytes, chunk, false)); });
            }
        }
    }
}
