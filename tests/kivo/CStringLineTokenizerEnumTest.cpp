/*
 * Checks the splitting of a text into lines through an enumerator with hasMore, next and reset.
 * The enumerator can be made on a copy of the text or in a form that shares it, and both must
 * deliver identical lines. The line count describes the whole text and is independent of how far
 * the enumeration has come. The cases cover mixed line breaks, embedded zero characters, several
 * encodings, lone surrogates and the null string.
 */
#include "kivo/CStringLineTokenizerEnum.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

using Lines = std::vector<std::wstring>;

// Collects from the current position and leaves the enumerator at its end, so a second collection
// needs a reset first.
Lines linesOf(CStringLineTokenizerEnum& lines) {
    Lines all;
    while (lines.hasMore())
        all.push_back(wideText(lines.next()));
    return all;
}

// The text is a std::wstring and not a pointer so that it can carry a zero character in the
// middle.
struct SplitCase {
    std::wstring text;
    Lines lines;
};

} // namespace

TEST(CStringLineTokenizerEnumTest, SplitsAtEveryRunOfLineBreaks) {
    // A run of CR and LF in any mixture counts as one break, so blank lines inside the text
    // vanish. A run at the start still yields one empty first line, and a run at the end adds
    // none: "\r\n\r\n" gives a single empty line. A zero character ends the text, so in the last
    // row "c" and "d" are not delivered although the length 7 covers them.
    const SplitCase cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a\rb", {L"a", L"b"}},
        {L"a\nb", {L"a", L"b"}},
        {L"a\r\nb", {L"a", L"b"}},
        {L"a\n", {L"a"}},
        {L"a\r\n", {L"a"}},
        {L"a\n\r\n\r\rb\n\nc", {L"a", L"b", L"c"}},
        {L"\nx", {L"", L"x"}},
        {L"\r\n\r\n", {L""}},
        {L"  spaced  \ttab", {L"  spaced  \ttab"}},
        {std::wstring(L"a\nb\0c\nd", 7), {L"a", L"b"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        P<CStringLineTokenizerEnum> lines =
            CStringLineTokenizerEnum::create(String::fromWChar(c.text.data(), static_cast<int>(c.text.size())));
        // The count is asked for before the first next, and the lines collected afterwards must
        // still be complete.
        EXPECT_EQ(lines->getLineCount(), static_cast<int32_t>(c.lines.size()));
        EXPECT_EQ(linesOf(*lines), c.lines);
    }
}

TEST(CStringLineTokenizerEnumTest, CountsTheWholeTextAndResetsToTheStart) {
    P<CStringLineTokenizerEnum> lines = CStringLineTokenizerEnum::create(String(L"one\ntwo\nthree"));
    EXPECT_EQ(wideText(lines->next()), L"one");
    // Counting in mid-enumeration answers 3, not the 2 lines left, and does not move the position:
    // "two" comes next.
    EXPECT_EQ(lines->getLineCount(), 3);
    EXPECT_EQ(wideText(lines->next()), L"two");
    lines->reset();
    EXPECT_EQ(linesOf(*lines), (Lines{L"one", L"two", L"three"}));
    // Going past the last line yields an empty string and no exception, so hasMore is what tells
    // the end from an empty line.
    EXPECT_TRUE(lines->next()->isEmpty());
}

TEST(CStringLineTokenizerEnumTest, SplitsTextOfAnyEncodingAndTheNullString) {
    // The bytes are UTF-8 for e-acute, t, e-acute, a CRLF and the euro sign; the multi-byte
    // characters must come through whole.
    P<CStringLineTokenizerEnum> utf8 =
        CStringLineTokenizerEnum::create(String::fromUTF8("\xC3\xA9t\xC3\xA9\r\n\xE2\x82\xAC"));
    EXPECT_EQ(linesOf(*utf8), (Lines{L"\u00E9t\u00E9", L"\u20AC"}));
    // A null string behaves like an empty text: no lines and a count of 0.
    P<CStringLineTokenizerEnum> none = CStringLineTokenizerEnum::create(String(nullptr));
    EXPECT_FALSE(none->hasMore());
    EXPECT_EQ(none->getLineCount(), 0);
}

TEST(CStringLineTokenizerEnumTest, KeepsItsOwnCopyOfTheText) {
    wchar_t text[] = L"ab\ncd";
    P<CStringLineTokenizerEnum> lines = CStringLineTokenizerEnum::create(String::borrow(text, 5));
    // Overwriting the array behind the borrowed string shows whether create took its own copy;
    // "ab" must not turn into "zb".
    text[0] = L'z';
    EXPECT_EQ(linesOf(*lines), (Lines{L"ab", L"cd"}));
}

// The sharing form reads the text's own buffer: the same lines as a copy,
// each line a new wide string counted as fromWChar counts it.
TEST(CStringLineTokenizerEnumTest, TheSharingFormCutsTheSameLines) {
    // These include a zero character inside the given length, a surrogate pair, and surrogates
    // that are unpaired or in reversed order, which must be passed on unchanged.
    const std::wstring texts[] = {
        L"", L"one", L"a\r\nb\n\nc\r", L"\nx", std::wstring(L"a\nb\0c", 5),
        L"\U0001F600 pair\n\xD800 lone\r\n\xDC00\xD83D", L"\r\n\r\n",
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        String string = String::fromWChar(text.data(), static_cast<int>(text.size()));
        P<CStringLineTokenizerEnum> copy = CStringLineTokenizerEnum::create(string);
        P<CStringLineTokenizerEnum> shared = CStringLineTokenizerEnum::createSharing(string);
        EXPECT_EQ(shared->getLineCount(), copy->getLineCount());
        // Both enumerators advance in step, so a missing line in the sharing form stops at the
        // ASSERT, and the check after the loop catches a surplus one.
        while (copy->hasMore()) {
            ASSERT_TRUE(shared->hasMore());
            String expected = copy->next();
            String line = shared->next();
            EXPECT_EQ(wideText(line), wideText(expected));
            EXPECT_EQ(line->getLength(), expected->getLength());
            if (!expected->isEmpty())
                EXPECT_EQ(line->getLength(), String::fromWChar(wideText(expected).c_str())->getLength());
        }
        EXPECT_FALSE(shared->hasMore());
        shared->reset();
        // Compares a second pass after reset with a fresh copying enumerator, since the first one
        // is used up.
        EXPECT_EQ(linesOf(*shared), linesOf(*CStringLineTokenizerEnum::create(string)));
    }
    P<CStringLineTokenizerEnum> none = CStringLineTokenizerEnum::createSharing(String(nullptr));
    EXPECT_FALSE(none->hasMore());
    EXPECT_EQ(none->getLineCount(), 0);
}
