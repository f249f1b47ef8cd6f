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

#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::wideText;

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::wstring>;

P<CMemoryIOStream> streamOf(const Bytes& bytes) {
    return CMemoryIOStream::create(CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data()).get());
}

P<CTextFileReader> readerOf(const Bytes& bytes, int hint = CTextFileReader::kHintUTF8) {
    return make<CTextFileReader>(streamOf(bytes).get(), hint);
}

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
    return L"(nothing thrown)";
}

// Hands out its bytes a few at a time, after one read that finds nothing yet,
// as a pipe or a file still being written does.
class CTricklingStream : public CObject, public virtual IInStream {
public:
    CTricklingStream(const Bytes& bytes, int32_t chunk) : m_bytes(bytes), m_chunk(chunk) {}

    int64_t getPosition() override { return static_cast<int64_t>(m_at); }
    int64_t getSize() override { return -1; }
    bool isClosed() override { return false; }
    void close() override {}
    P<IURI> getURI() override { return nullptr; }
    void readFully(void* buffer, int32_t count) override { read(buffer, count); }
    int32_t read(void* buffer, int32_t count) override {
        if (!m_waited) {
            m_waited = true;
            return 0;
        }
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
    bool m_waited = false;
};

struct MarkCase {
    const char* name;
    Bytes bytes;
    int mark;
    std::wstring text;
};

} // namespace

TEST(CTextFileReaderTest, RecognisesEveryByteOrderMarkAndDecodesTheRest) {
    using R = CTextFileReader;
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
    const int32_t lengths[] = {0, 3, 2, 2, 4, 4, 4, 3, 4, 3, 2, 4};
    for (int code = 0; code < 12; ++code)
        EXPECT_EQ(CTextFileReader::getByteOrderMarkLength(code), lengths[code]) << code;
    EXPECT_EQ(CTextFileReader::getByteOrderMarkLength(12), -1);
    EXPECT_EQ(CTextFileReader::getByteOrderMarkLength(-1), -1);
}

TEST(CTextFileReaderTest, DecodesUnmarkedBytesByTheHint) {
    char acp[2] = {static_cast<char>(0xE9), 'x'};
    wchar_t acpText[3] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, acp, 2, acpText, 2), 2);
    struct Case {
        const char* name;
        Bytes bytes;
        int hint;
        std::wstring text;
    };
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
    EXPECT_EQ(linesOf(*readerOf({0x61, 0x00, 0x62}, CTextFileReader::kHintUTF8)), Lines{L"a"});
}

// The system code page's text of the bytes.
std::wstring inCodePage(const Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), static_cast<int>(text.size()),
                                                        &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

// For texts that the library wrote (UTF-8) or someone wrote by hand in the code page.
TEST(CTextFileReaderTest, ReadsWellFormedUTF8AsUTF8AndAnythingElseInTheCodePage) {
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
    EXPECT_EQ(wideText(readerOf({0xC3, 0xA9}, CTextFileReader::kHintUTF8OrCodePage)->getText()), L"\u00E9");
}

TEST(CTextFileReaderTest, HandsOutTheLinesWithoutTheirBreaks) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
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
        EXPECT_EQ(reader->getLineCount(), static_cast<int32_t>(c.lines.size()));
        EXPECT_EQ(linesOf(*reader), c.lines);
        EXPECT_EQ(wideText(reader->getText()), std::wstring(c.text.begin(), c.text.end()));
    }
}

TEST(CTextFileReaderTest, JoinsTheRemainingLinesAndResetsToTheFirst) {
    P<CTextFileReader> reader = readerOf({0xEF, 0xBB, 0xBF, 0x61, 0x0D, 0x0A, 0x0D, 0x0A, 0x62, 0x0A});
    EXPECT_EQ(wideText(reader->getText()), L"a\r\n\r\nb\n");
    EXPECT_EQ(reader->getLineCount(), 2);
    EXPECT_EQ(wideText(reader->readToEnd()), L"a\nb");
    EXPECT_FALSE(reader->hasMoreLines());
    EXPECT_TRUE(reader->readToEnd()->isEmpty());
    reader->reset();
    EXPECT_EQ(linesOf(*reader), (Lines{L"a", L"b"}));

    P<CTextFileReader> three = readerOf({'1', '\n', '2', '\n', '3'});
    EXPECT_EQ(wideText(three->readLine()), L"1");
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
    EXPECT_EQ(readLineError(*reader), L"Error readline. No more lines to read");
    reader->reset();
    EXPECT_EQ(linesOf(*reader), (Lines{L"a", L"b"}));
}

TEST(CTextFileReaderTest, ReadsAStreamFromItsPositionAndKeepsItOpen) {
    P<CMemoryIOStream> stream = streamOf({'s', 'k', 'i', 'p', 'k', 'e', 'p', 't'});
    stream->seek(4);
    P<CTextFileReader> reader = make<CTextFileReader>(stream.get(), CTextFileReader::kHintCodePage);
    EXPECT_EQ(wideText(reader->getText()), L"kept");
    EXPECT_FALSE(stream->isClosed());
    EXPECT_TRUE(stream->isEndOfStream());
}

// Multi-byte characters straddle the 1 KB copy rounds, and a source that has
// nothing yet is waited for.
TEST(CTextFileReaderTest, DecodesASourceThatArrivesInChunks) {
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
    EXPECT_THROW(make<CTextFileReader>(static_cast<IInStream*>(nullptr), 0), CInvalidArgError);
}

class CTextFileReaderFileTest : public ::testing::Test {
protected:
    P<IURI> uriOf(const std::wstring& path) { return toUri(String(path.c_str())); }

    ScratchFolder folder;
};

TEST_F(CTextFileReaderFileTest, ReadsAFileByItsURI) {
    std::wstring path = folder.write(L"notes.txt", {0xFF, 0xFE, 'o', 0, 'n', 0, 'e', 0, '\r', 0, '\n', 0,
                                                    0xAC, 0x20, 0x0D, 0x00});
    P<CTextFileReader> reader = make<CTextFileReader>(*uriOf(path), CTextFileReader::kHintCodePage);
    EXPECT_EQ(linesOf(*reader), (Lines{L"one", L"\u20AC"}));
}

TEST_F(CTextFileReaderFileTest, KeepsTheFileOpenUntilReleasedAndLetsOthersReadAndWrite) {
    std::wstring path = folder.write(L"held.txt", {'x'});
    P<CTextFileReader> reader = make<CTextFileReader>(*uriOf(path), 0);
    HANDLE shared = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(shared, INVALID_HANDLE_VALUE);
    CloseHandle(shared);
    HANDLE exclusive = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    reader = nullptr;
    exclusive = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
    CloseHandle(exclusive);
}

TEST_F(CTextFileReaderFileTest, AMissingFileMakesNoReader) {
    EXPECT_THROW(make<CTextFileReader>(*uriOf(folder.file(L"absent.txt")), 0), CFileNotFoundError);
}
