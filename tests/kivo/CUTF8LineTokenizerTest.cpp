#include "kivo/CUTF8LineTokenizer.h"

#include "kivo/CStringLineTokenizerEnum.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

using Lines = std::vector<std::wstring>;

// Either tokenizer's lines.
template <class Tokenizer>
Lines linesOf(Tokenizer& lines) {
    Lines all;
    while (lines.hasMore())
        all.push_back(wideText(lines.next()));
    return all;
}

const uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

} // namespace

TEST(CUTF8LineTokenizerTest, CutsTheLinesThatTheWideTextHolds) {
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {""s, {}},
        {"a"s, {L"a"}},
        {"a\rb\nc\r\nd"s, {L"a", L"b", L"c", L"d"}},
        {"a\n\r\n\r\rb\n"s, {L"a", L"b"}},
        {"\nx"s, {L"", L"x"}},
        {"\r\n\r\n"s, {L""}},
        {"caf\xC3\xA9\n\xE2\x82\xAC\r\n\xF0\x9F\x98\x80"s, {L"caf\u00E9", L"\u20AC", L"\U0001F600"}},
        // Bytes that decode to nothing join the run of breaks around them.
        {"a\n\x80\nb"s, {L"a", L"b"}},
        {"a\n\xED\xA0\x80\n"s, {L"a"}},
        {"\x80"s, {}},
        {"\x80\nx"s, {L"", L"x"}},
        {"x\x80y\xC0z"s, {L"xyz"}},
        // The text ends at its first 0 byte.
        {"a\nb\0c\nd"s, {L"a", L"b"}},
        {"\0a"s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        CUTF8LineTokenizer lines(bytesOf(c.bytes), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(lines.getLineCount(), static_cast<int32_t>(c.lines.size()));
        EXPECT_EQ(linesOf(lines), c.lines);
        EXPECT_TRUE(lines.next()->isEmpty());
        lines.reset();
        EXPECT_EQ(linesOf(lines), c.lines);
    }
}

// Against the general path, the tokenizer over the bytes' wide text, on
// random bytes with every kind of break and of malformed UTF-8.
TEST(CUTF8LineTokenizerTest, AgreesWithTheTokenizerOfTheDecodedText) {
    const char* const pieces[] = {"a", "bc", " \t", "\r", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                  "\x80", "\xC1\xBF", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",
                                  "abcdefgh"};
    uint32_t seed = 5;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        for (int i = round % 37; i > 0; --i) {
            seed = seed * 1103515245u + 12345u;
            bytes += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const int32_t length = static_cast<int32_t>(bytes.size());
        P<CStringLineTokenizerEnum> general =
            CStringLineTokenizerEnum::create(String::wideFromUTF8(bytesOf(bytes), length));
        CUTF8LineTokenizer fast(bytesOf(bytes), length);
        EXPECT_EQ(fast.getLineCount(), general->getLineCount());
        while (general->hasMore()) {
            ASSERT_TRUE(fast.hasMore());
            String expected = general->next();
            String line = fast.next();
            EXPECT_EQ(wideText(line), wideText(expected));
            EXPECT_EQ(line->getLength(), expected->getLength());
            EXPECT_EQ(line->getEncodingId(), expected->getEncodingId());
        }
        EXPECT_FALSE(fast.hasMore());
    }
}

// A line longer than the tokenizer's first buffer of kUnitsAtFirst units is
// measured and decoded again whole: a sequence or a break placed at the
// buffer's end must come out as in a short line.
TEST(CUTF8LineTokenizerTest, DecodesLinesLongerThanItsBufferWhole) {
    const std::string pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r\n", "\x80", "z"};
    for (const std::string& piece : pieces) {
        for (size_t before = 4090; before <= 4100; ++before) {
            std::string bytes = "short\n" + std::string(before, 'x') + piece + std::string(5000, 'y') + "\nlast";
            SCOPED_TRACE(::testing::PrintToString(piece) + " after " + std::to_string(before));
            const int32_t length = static_cast<int32_t>(bytes.size());
            P<CStringLineTokenizerEnum> general =
                CStringLineTokenizerEnum::create(String::wideFromUTF8(bytesOf(bytes), length));
            CUTF8LineTokenizer fast(bytesOf(bytes), length);
            EXPECT_EQ(linesOf(fast), linesOf(*general));
        }
    }
}
