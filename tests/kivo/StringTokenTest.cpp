/*
 * Checks splitting into tokens and taking substrings. The walk helpers call one nextToken form
 * over and over with a single StringPosition, which each call moves behind the separator it found,
 * until a null token reports the end. The parameterised cases build their text through make in the
 * kind under test, and forEachForm repeats a check for the separator in its different forms. The
 * plain cases at the end cover the null string and the lifetime of a token whose parent handle is
 * gone.
 */
#include "StringKinds.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using kivo::IString;
using kivo::P;
using kivo::String;
using kivo::StringPosition;
using kivo::TCharList;
using kivo::TStringList;
using kivotest::codePoints;
using kivotest::forEachForm;

namespace {

class StringTokenTest : public kivotest::StringKindTest {};

// Pairs a token with the list index of the separator that ended it, or -1 when the end of the
// string did.
struct Token {
    std::u32string text;
    int which;
    bool operator==(const Token& other) const { return text == other.text && which == other.which; }
};

// Lets gtest print a failed comparison. Characters beyond ASCII appear as '?', so two different
// tokens can look the same in the output.
std::ostream& operator<<(std::ostream& out, const Token& token) {
    out << "{\"";
    for (char32_t c : token.text)
        out << (c < 0x80 ? static_cast<char>(c) : '?');
    return out << "\", " << token.which << "}";
}

// Walks the whole string; each call gets the position and a which to fill.
std::vector<std::u32string> walk(const std::function<P<IString>(StringPosition&)>& next) {
    std::vector<std::u32string> tokens;
    StringPosition position{0, 0};
    // A call that failed to advance the position would loop for ever; the limit turns that into a
    // test failure. It also means a text used here must have fewer than 100 tokens.
    for (int guard = 0; guard < 100; ++guard) {
        P<IString> token = next(position);
        // Only a null pointer ends the walk; an empty token is an ordinary result.
        if (!token) {
            EXPECT_TRUE(position.isEnd());
            return tokens;
        }
        tokens.push_back(codePoints(String(token)));
    }
    ADD_FAILURE() << "the walk does not end";
    return tokens;
}

std::vector<Token> walkWithWhich(const std::function<P<IString>(StringPosition&, int*)>& next) {
    std::vector<Token> tokens;
    StringPosition position{0, 0};
    for (int guard = 0; guard < 100; ++guard) {
        // 99 is neither an index used here nor -1, so a call that forgets to write its result is
        // noticed.
        int which = 99;
        P<IString> token = next(position, &which);
        if (!token) {
            EXPECT_EQ(-1, which);
            return tokens;
        }
        tokens.push_back({codePoints(String(token)), which});
    }
    ADD_FAILURE() << "the walk does not end";
    return tokens;
}

using Tokens = std::vector<std::u32string>;

} // namespace

// The number of tokens is one more than the number of separators, even for the empty text. After
// "a," has given "a", the position is behind the comma but must not yet count as the end, or the
// final empty token would be lost.
TEST_P(StringTokenTest, SplitsAtEverySeparatorIncludingTheEnds) {
    struct Case {
        std::u32string text;
        Tokens tokens;
    };
    const Case cases[] = {
        {U"a,,b", {U"a", U"", U"b"}},
        {U",a", {U"", U"a"}},
        {U"a,", {U"a", U""}},
        {U"", {U""}},
        {U"\u00E9,\u00E9\u00E9", {U"\u00E9", U"\u00E9\u00E9"}},
        {U"no separator", {U"no separator"}},
    };
    for (const Case& c : cases) {
        String s = make(c.text);
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        forEachForm(U",", [&](const auto& separator) {
            EXPECT_EQ(c.tokens, walk([&](StringPosition& p) { return s->nextToken(p, separator); }));
            EXPECT_EQ(c.tokens,
                      walk([&](StringPosition& p) { return s->nextTokenIgnoreCase(p, separator); }));
        });
        EXPECT_EQ(c.tokens, walk([&](StringPosition& p) { return s->nextToken(p, uint32_t(',')); }));
    }
}

// Both colons have to match. The single one in "b:c" is not a separator and stays in the token.
TEST_P(StringTokenTest, ASeparatorTextIsSkippedWhole) {
    String s = make(U"a::b:c");
    forEachForm(U"::", [&](const auto& separator) {
        EXPECT_EQ((Tokens{U"a", U"b:c"}), walk([&](StringPosition& p) { return s->nextToken(p, separator); }));
    });
}

// Folding must work in both directions: a lower case separator finds 'X' in the text, and the
// upper case one passed last finds 'x'.
TEST_P(StringTokenTest, IgnoreCaseFindsTheSeparatorInEitherCase) {
    String s = make(U"aXbxc");
    forEachForm(U"x", [&](const auto& separator) {
        EXPECT_EQ((Tokens{U"a", U"b", U"c"}),
                  walk([&](StringPosition& p) { return s->nextTokenIgnoreCase(p, separator); }));
        EXPECT_EQ((Tokens{U"aXb", U"c"}), walk([&](StringPosition& p) { return s->nextToken(p, separator); }));
    });
    EXPECT_EQ((Tokens{U"a", U"b", U"c"}),
              walk([&](StringPosition& p) { return s->nextTokenIgnoreCase(p, uint32_t('X')); }));
}

// The index follows the order of the list, not of the text: ';' ends the first token and reports
// 1, ',' ends the second and reports 0. The exact search does not take 'X' for "x", so "cXd" stays
// whole and ends with -1.
TEST_P(StringTokenTest, ListsReportWhichSeparatorEndedEachToken) {
    String s = make(U"a;b,cXd");
    const std::vector<Token> exact = {{U"a", 1}, {U"b", 0}, {U"cXd", -1}};
    const std::vector<Token> ignoringCase = {{U"a", 1}, {U"b", 0}, {U"c", 2}, {U"d", -1}};
    const char* narrowTexts[] = {",", ";", "x", nullptr};
    // With a count of -1 the null pointer marks the end of the list. The list of String objects
    // further down has no such mark and therefore passes its count of 3.
    TStringList<const char*> narrow{narrowTexts, -1};
    EXPECT_EQ(exact, walkWithWhich([&](StringPosition& p, int* w) { return s->nextTokenAny(p, narrow, w); }));
    EXPECT_EQ(ignoringCase, walkWithWhich([&](StringPosition& p, int* w) {
        return s->nextTokenAnyIgnoreCase(p, narrow, w);
    }));
    const wchar_t* wideTexts[] = {L",", L";", L"x", nullptr};
    TStringList<const wchar_t*> wideList{wideTexts, -1};
    EXPECT_EQ(exact, walkWithWhich([&](StringPosition& p, int* w) { return s->nextTokenAny(p, wideList, w); }));
    // The separators of one list may differ in encoding from each other and from the text.
    String strings[] = {String(","), String(L";"), String::fromUTF8("x")};
    TStringList<String> stringList{strings, 3};
    EXPECT_EQ(ignoringCase, walkWithWhich([&](StringPosition& p, int* w) {
        return s->nextTokenAnyIgnoreCase(p, stringList, w);
    }));

    TCharList<char> chars{",;x", -1};
    EXPECT_EQ(exact, walkWithWhich([&](StringPosition& p, int* w) { return s->nextTokenAnyChar(p, chars, w); }));
    EXPECT_EQ(ignoringCase, walkWithWhich([&](StringPosition& p, int* w) {
        return s->nextTokenAnyCharIgnoreCase(p, chars, w);
    }));
    TCharList<wchar_t> wideChars{L",;x", -1};
    EXPECT_EQ(ignoringCase, walkWithWhich([&](StringPosition& p, int* w) {
        return s->nextTokenAnyCharIgnoreCase(p, wideChars, w);
    }));
    const unsigned int units[] = {',', ';', 'x', 0};
    TCharList<unsigned int> utf32Chars{units, -1};
    EXPECT_EQ(exact, walkWithWhich([&](StringPosition& p, int* w) { return s->nextTokenAnyChar(p, utf32Chars, w); }));
    // which may be left out.
    StringPosition position{0, 0};
    EXPECT_EQ(U"a", codePoints(String(s->nextTokenAnyChar(position, utf32Chars))));
}

// Position 4 counts characters: two in the token and two in the separator. The accented letter can
// take more than one byte, so the comparison with at() covers the byte offset as well. The same
// position may be carried on with a separator of another type, and once it is at the end, further
// calls keep returning null.
TEST_P(StringTokenTest, ThePositionStandsBehindTheSeparator) {
    String s = make(U"\u00E9b::c");
    StringPosition position{0, 0};
    String first(s->nextToken(position, "::"));
    EXPECT_EQ(U"\u00E9b", codePoints(first));
    EXPECT_EQ(at(s, 4), position);
    String second(s->nextToken(position, L"::"));
    EXPECT_EQ(U"c", codePoints(second));
    EXPECT_TRUE(position.isEnd());
    EXPECT_FALSE(s->nextToken(position, "::"));
    EXPECT_TRUE(position.isEnd());
}

// An empty separator would end an empty token at the same place for ever.
TEST_P(StringTokenTest, AnEmptySeparatorGivesTheRestAsOneToken) {
    String s = make(U"a,b");
    forEachForm(U"", [&](const auto& separator) {
        EXPECT_EQ((Tokens{U"a,b"}), walk([&](StringPosition& p) { return s->nextToken(p, separator); }));
        EXPECT_EQ((Tokens{U"a,b"}),
                  walk([&](StringPosition& p) { return s->nextTokenIgnoreCase(p, separator); }));
        // Starting at character 1 the rest is ",b": the comma is plain text here, and the position
        // goes straight to the end.
        StringPosition position = at(s, 1);
        EXPECT_EQ(U",b", codePoints(String(s->nextToken(position, separator))));
        EXPECT_TRUE(position.isEnd());
    });
    // An empty entry never matches but still takes up its index, so the comma reports 1 and not 0.
    // If every entry is empty, the rest comes back as one token with -1.
    const char* withEmpty[] = {"", ",", nullptr};
    TStringList<const char*> list{withEmpty, -1};
    EXPECT_EQ((std::vector<Token>{{U"a", 1}, {U"b", -1}}),
              walkWithWhich([&](StringPosition& p, int* w) { return s->nextTokenAny(p, list, w); }));
    const wchar_t* onlyEmpty[] = {L"", nullptr};
    TStringList<const wchar_t*> empty{onlyEmpty, -1};
    EXPECT_EQ((std::vector<Token>{{U"a,b", -1}}), walkWithWhich([&](StringPosition& p, int* w) {
        return s->nextTokenAnyIgnoreCase(p, empty, w);
    }));
}

// A substring points into its parent's bytes. Even the full range gives a new object, and one not
// marked as terminated. A slice of a slice points into the same original bytes, which the last
// check confirms by the offset of character 2.
TEST_P(StringTokenTest, SubStringIsANewSliceOfThisString) {
    String s = make(U"ab\u00E9d");
    EXPECT_EQ(U"\u00E9d", codePoints(s->subString(2, -1)));
    EXPECT_EQ(U"b\u00E9", codePoints(s->subString(at(s, 1), at(s, 3))));
    EXPECT_EQ(U"", codePoints(s->subString(1, 1)));
    String whole(s->subString(0, -1));
    EXPECT_NE(s.get(), whole.get());
    EXPECT_EQ(s->getData(), whole->getData());
    EXPECT_FALSE(whole->isTerminated());
    EXPECT_EQ(U"ab\u00E9d", codePoints(whole));
    String inner(whole->subString(at(whole, 2), StringPosition::end()));
    EXPECT_EQ(U"\u00E9d", codePoints(inner));
    EXPECT_EQ(static_cast<const unsigned char*>(s->getData()) + at(s, 2).byteOffset, inner->getData());
}

KIVO_INSTANTIATE_FOR_ALL_KINDS(StringTokenTest);

// A null string is walked like an empty one: one token that is empty but not null, then a null
// pointer.
TEST(StringTokenTest, ANullStringYieldsOneEmptyTokenThenNull) {
    String null(nullptr);
    StringPosition position{0, 0};
    String token(null->nextToken(position, uint32_t(',')));
    EXPECT_TRUE(token->isEmpty());
    EXPECT_FALSE(token->isNull());
    EXPECT_TRUE(position.isEnd());
    EXPECT_FALSE(null->nextToken(position, uint32_t(',')));
    String piece(null->subString(0, -1));
    EXPECT_TRUE(piece->isEmpty());
    EXPECT_FALSE(piece->isNull());
}

// The token is taken from a parent whose only named handle ends with the inner block, so the token
// itself has to keep its text readable.
TEST(StringTokenTest, ATokenKeepsItsTextAfterTheParentHandleIsGone) {
    StringPosition position{0, 0};
    P<IString> token;
    {
        String parent = String::fromUTF8("first second");
        token = parent->nextToken(position, uint32_t(' '));
    }
    EXPECT_TRUE(token->equals("first"));
}
