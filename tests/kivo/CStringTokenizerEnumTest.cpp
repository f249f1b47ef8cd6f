/*
 * Checks how a text is split at one separator character: a table of texts with their expected
 * pieces, then single tests on counting, on the private copy of the text and on the pieces'
 * encoding. Pieces are compared through kivotest::shown, which gives an empty piece as "<null>".
 */
#include "kivo/CStringTokenizerEnum.h"
#include "kivo/String.h"
#include "kivo/ICharEncoding.h"

#include "kivo/UriTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kivo::CStringTokenizerEnum;
using kivo::String;

namespace {

struct Split {
    const wchar_t* text;
    std::vector<std::wstring> pieces;
};

// googletest finds this by argument-dependent lookup and prints the text instead of the struct's
// raw bytes.
void PrintTo(const Split& c, std::ostream* os) {
    *os << static_cast<const char*>(String::toUTF8(String(c.text))->getData());
}

class CStringTokenizerEnumSplits : public testing::TestWithParam<Split> {};

TEST_P(CStringTokenizerEnumSplits, AtTheSeparator) {
    CStringTokenizerEnum tokens(String(GetParam().text), L'/');
    std::vector<std::wstring> pieces;
    while (tokens.hasMore())
        pieces.push_back(kivotest::shown(tokens.next()));
    EXPECT_EQ(pieces, GetParam().pieces);
    // Past the end next gives a null string, just as for an empty piece, so only hasMore tells the
    // two apart.
    EXPECT_TRUE(tokens.next()->isNull());
    EXPECT_EQ(tokens.count(), static_cast<int32_t>(GetParam().pieces.size()));
}

// A separator at the very end opens no further piece: "a/" gives one and "//" two, not three.
INSTANTIATE_TEST_SUITE_P(
    Texts, CStringTokenizerEnumSplits,
    testing::Values(Split{L"a/b", {L"a", L"b"}}, Split{L"a//b", {L"a", L"<null>", L"b"}},
                    Split{L"/a", {L"<null>", L"a"}}, Split{L"a/", {L"a"}}, Split{L"", {}},
                    Split{L"//", {L"<null>", L"<null>"}},
                    Split{L"\U0001F600/\u00E9\u00E9", {L"\U0001F600", L"\u00E9\u00E9"}}));

TEST(CStringTokenizerEnum, CountsTheWholeTextWhereverTheCursorStands) {
    CStringTokenizerEnum tokens(String(L"a/b/c"), L'/');
    EXPECT_EQ(kivotest::shown(tokens.next()), L"a");
    EXPECT_EQ(tokens.count(), 3);
    EXPECT_EQ(kivotest::shown(tokens.next()), L"b");
}

TEST(CStringTokenizerEnum, ReadsAPrivateCopyOfTheText) {
    wchar_t* text = new wchar_t[8];
    std::wcscpy(text, L"ab&cd");
    CStringTokenizerEnum tokens(String::borrow(text, 5), L'&');
    // Overwritten and freed before the first next, so a tokenizer still reading the caller's
    // buffer would not give "ab".
    std::wcscpy(text, L"xx&yy");
    delete[] text;
    EXPECT_EQ(kivotest::shown(tokens.next()), L"ab");
    EXPECT_EQ(kivotest::shown(tokens.next()), L"cd");
}

TEST(CStringTokenizerEnum, EndsItsCopyAtTheFirstZeroCharacter) {
    const wchar_t text[] = L"a/b\0c/d";
    // All seven units are passed, yet splitting stops at the zero: "a" and "b", without "d".
    CStringTokenizerEnum tokens(String::fromWChar(text, 7), L'/');
    EXPECT_EQ(tokens.count(), 2);
}

TEST(CStringTokenizerEnum, HandsOutPiecesOfTheirOwn) {
    CStringTokenizerEnum tokens(String::fromLatin1("ab,c"), L',');
    String piece = tokens.next();
    EXPECT_TRUE(piece->isTerminated());
    EXPECT_TRUE(piece->hasEncoding(kivo::ICharEncoding::kUTF16Id));
}

} // namespace
