/*
 * Checks how strings are ordered, tested for equality, matched at either end and collated. The
 * parameterized tests build the left-hand text with make in the kind under test and pass the
 * right-hand text through forEachForm, so wide, Latin-1 and string operands must give the same
 * answers. Where a kind may be unable to hold a text, holds is asked first and the case is
 * skipped. The plain tests after the instantiation cover null strings, comparison with objects
 * that are not strings, and collation, which works on wide text under the rules of the C runtime.
 */
#include "StringKinds.h"

#include "kivo/CObject.h"
#include "kivo/P.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>

using kivo::String;
using kivo::StringPosition;
using kivotest::forEachForm;

namespace {

class StringCompareTest : public kivotest::StringKindTest {};

// The expected results are exact values: compare must answer -1, 0 or 1, not just a number of the
// right sign.
struct CompareCase {
    std::u32string text;
    std::u32string other;
    int exact;
    int ignoringCase;
};

} // namespace

TEST_P(StringCompareTest, ComparesCodePointsWithAndWithoutCase) {
    // É (U+00C9) sorts below é (U+00E9), so the exact answer is -1, while lower-casing makes them
    // equal. U+0130 is far above i (U+0069), which gives 1, but its lower-case mapping is i, which
    // gives 0.
    const CompareCase cases[] = {
        {U"abc", U"abd", -1, -1},
        {U"abc", U"abc", 0, 0},
        {U"abc", U"ab", 1, 1},
        {U"abc", U"abcd", -1, -1},
        {U"", U"", 0, 0},
        {U"", U"a", -1, -1},
        {U"ABC", U"abc", -1, 0},
        // a is greater than B, but lower-cased a comes before b.
        {U"a", U"B", 1, -1},
        {U"\u00C9t\u00E9", U"\u00E9T\u00C9", -1, 0},
        {U"\u0130", U"i", 1, 0},
        {U"\U00010400", U"\U00010428", -1, 0},
        // No simple mapping turns sharp s into SS.
        {U"\u00DF", U"SS", 1, 1},
    };
    for (const CompareCase& c : cases) {
        // Only the left text is made in the kind, so only it has to survive the conversion. The
        // other text reaches the call in its own forms.
        if (!holds(c.text))
            continue;
        String s = make(c.text);
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        forEachForm(c.other, [&](const auto& other) {
            EXPECT_EQ(c.exact, s->compare(other));
            EXPECT_EQ(c.ignoringCase, s->compareIgnoreCase(other));
            // Equality has to agree with the ordering: it holds exactly where compare answers 0.
            EXPECT_EQ(c.exact == 0, s->equals(other));
            EXPECT_EQ(c.ignoringCase == 0, s->equalsIgnoreCase(other));
        });
    }
}

TEST_P(StringCompareTest, CodePointsAboveTheBasicPlaneSortAfterIt) {
    // In UTF-16 units a surrogate pair (D800...) would sort before U+FFFF and U+E000.
    const std::u32string higher = U"a\U00010000";
    // The skip leaves the whole test, including the check of the lower text at the end.
    if (!holds(higher))
        GTEST_SKIP() << "the kind holds no supplementary characters";
    String s = make(higher);
    forEachForm(U"a\uFFFF", [&](const auto& other) {
        EXPECT_EQ(1, s->compare(other));
        EXPECT_EQ(1, s->compareIgnoreCase(other));
    });
    forEachForm(U"a\uE000", [&](const auto& other) { EXPECT_EQ(1, s->compare(other)); });
    forEachForm(U"a\U00010001", [&](const auto& other) { EXPECT_EQ(-1, s->compare(other)); });
    forEachForm(higher, [&](const auto& other) { EXPECT_EQ(0, s->compare(other)); });
    // The same pair the other way round: now the basic-plane text is on the left and must come
    // first.
    String lower = make(U"a\uFFFF");
    EXPECT_EQ(-1, lower->compare(*s));
}

TEST_P(StringCompareTest, MaxLengthLimitsBothSides) {
    String s = make(U"abcdef");
    forEachForm(U"abx", [&](const auto& other) {
        // With a limit of 2 both sides shrink to "ab" and are equal. With 3 the c meets the x and
        // the answer is -1.
        EXPECT_EQ(0, s->compare(other, 0, 2));
        EXPECT_EQ(-1, s->compare(other, 0, 3));
        EXPECT_EQ(0, s->compare(other, 0, 0));
        // A limit of -2 compares nothing, just as 0 does, so the texts count as equal.
        EXPECT_EQ(0, s->compare(other, 0, -2));
        EXPECT_TRUE(s->equals(other, 0, 2));
        EXPECT_TRUE(s->equals(other, 0, -2));
        EXPECT_FALSE(s->equals(other, 0, 3));
    });
    forEachForm(U"ABX", [&](const auto& other) {
        EXPECT_EQ(0, s->compareIgnoreCase(other, 0, 2));
        EXPECT_EQ(-1, s->compareIgnoreCase(other, 0, 3));
        EXPECT_TRUE(s->equalsIgnoreCase(other, 0, 2));
    });
}

TEST_P(StringCompareTest, StartReadsThisStringFromAPosition) {
    String s = make(U"x\u00E9abc");
    forEachForm(U"abc", [&](const auto& other) {
        // Start 2 skips x and é and leaves "abc". The position form carries the byte offset as
        // well, which is 3 in UTF-8 because é takes two bytes, and must give the same answer as
        // the plain index.
        EXPECT_EQ(0, s->compare(other, 2));
        EXPECT_EQ(0, s->compare(other, at(s, 2)));
        EXPECT_TRUE(s->equals(other, at(s, 2)));
        // Start 1 leaves é in front, and U+00E9 sorts above a.
        EXPECT_EQ(1, s->compare(other, 1));
    });
    // At the end marker nothing is left: equal to the empty text only.
    forEachForm(U"", [&](const auto& other) {
        EXPECT_EQ(0, s->compare(other, -1));
        EXPECT_EQ(0, s->compare(other, StringPosition::end()));
        EXPECT_TRUE(s->equals(other, StringPosition::end()));
    });
    forEachForm(U"a", [&](const auto& other) {
        EXPECT_EQ(-1, s->compare(other, -1));
        EXPECT_EQ(-1, s->compareIgnoreCase(other, StringPosition::end()));
    });
}

TEST_P(StringCompareTest, EqualsRefusesALongerTextAndKeepsItsLimit) {
    String s = make(U"abc");
    forEachForm(U"abcde", [&](const auto& other) {
        EXPECT_FALSE(s->equals(other));
        EXPECT_FALSE(s->equalsIgnoreCase(other));
        // The two extra characters lie beyond the limit of 3, so they no longer make the texts
        // differ.
        EXPECT_TRUE(s->equals(other, 0, 3));
    });
    // No character matches here, yet the answer is true because the limit of -2 leaves nothing to
    // compare.
    forEachForm(U"zzz", [&](const auto& other) { EXPECT_TRUE(s->equalsIgnoreCase(other, 1, -2)); });
}

TEST_P(StringCompareTest, StartsWithMatchesEveryCharacterOfThePrefix) {
    String s = make(U"AbCd");
    forEachForm(U"", [&](const auto& other) {
        EXPECT_TRUE(s->startsWith(other));
        // Index 4 is the length of the text, a valid start with nothing behind it. The empty
        // prefix still matches there.
        EXPECT_TRUE(s->startsWith(other, 4));
        EXPECT_TRUE(s->startsWithIgnoreCase(other, at(s, 4)));
    });
    forEachForm(U"Ab", [&](const auto& other) { EXPECT_TRUE(s->startsWith(other)); });
    forEachForm(U"ab", [&](const auto& other) {
        EXPECT_FALSE(s->startsWith(other));
        EXPECT_TRUE(s->startsWithIgnoreCase(other));
    });
    forEachForm(U"cD", [&](const auto& other) {
        // Index 2 holds "Cd", which differs from "cD" in case only. Index 1 holds "bC", which
        // differs in either mode.
        EXPECT_FALSE(s->startsWith(other, 2));
        EXPECT_TRUE(s->startsWithIgnoreCase(other, 2));
        EXPECT_TRUE(s->startsWithIgnoreCase(other, at(s, 2)));
        EXPECT_FALSE(s->startsWithIgnoreCase(other, 1));
    });
    // The whole text matches the first four characters, but the prefix needs a fifth.
    forEachForm(U"AbCdE", [&](const auto& other) {
        EXPECT_FALSE(s->startsWith(other));
        EXPECT_FALSE(s->startsWithIgnoreCase(other));
    });
}

TEST_P(StringCompareTest, EndsWithComparesTheLastCharacters) {
    String s = make(U"heLLo");
    struct Case {
        std::u32string other;
        bool exact;
        bool ignoringCase;
    };
    // "oheLLo" ends in the entire text but is one character longer, so it cannot be a suffix.
    const Case cases[] = {
        {U"Lo", true, true}, {U"lo", false, true}, {U"heLLo", true, true},
        {U"HELLO", false, true}, {U"oheLLo", false, false}, {U"", true, true}, {U"x", false, false},
    };
    for (const Case& c : cases) {
        forEachForm(c.other, [&](const auto& other) {
            EXPECT_EQ(c.exact, s->endsWith(other));
            EXPECT_EQ(c.ignoringCase, s->endsWithIgnoreCase(other));
        });
    }
}

TEST_P(StringCompareTest, EndsWithCountsASurrogatePairOnce) {
    const std::u32string text = U"x\U00010400";
    if (!holds(text))
        GTEST_SKIP() << "the kind holds no supplementary characters";
    String s = make(text);
    // The needle is one character in two UTF-16 units. Going back two characters for it would
    // start the comparison at x and fail.
    EXPECT_TRUE(s->endsWith(L"\xD801\xDC00"));
    EXPECT_TRUE(s->endsWithIgnoreCase(L"\xD801\xDC28"));
    EXPECT_TRUE(s->endsWith(L"x\xD801\xDC00"));
    // Three characters against a text of two: the needle is too long even though its tail matches.
    EXPECT_FALSE(s->endsWith(L"xx\xD801\xDC00"));
}

// The instantiated suite runs under the name Kinds/StringCompareTest, so the plain tests below can
// use the same suite name without sharing its fixture.
KIVO_INSTANTIATE_FOR_ALL_KINDS(StringCompareTest);

TEST(StringCompareTest, NullStringsCompareEqualToTheEmptyText) {
    String null(nullptr);
    EXPECT_EQ(0, null->compare(""));
    // The temporary empty string lives until the end of the full expression, long enough for the
    // call to read it.
    EXPECT_EQ(0, null->compareIgnoreCase(*String()));
    EXPECT_TRUE(null->equalsIgnoreCase(L""));
    EXPECT_EQ(-1, null->compare("a"));
    EXPECT_TRUE(null->endsWithIgnoreCase(""));
}

namespace {

// An object with no text, to be compared with a string through the common base.
class CNotAString : public kivo::CObject {};

} // namespace

TEST(StringCompareTest, ComparableOrdersStringsByTextAndNeverEqualsOtherObjects) {
    String b(L"b");
    String alsoB = String::fromUTF8("b");
    String a("a");
    // The cast selects the overload for objects instead of the one for text. The two strings are
    // distinct objects made from different sources, so 0 must come from their text.
    EXPECT_EQ(0, b->compare(static_cast<const kivo::IBase*>(alsoB.get())));
    EXPECT_EQ(1, b->compare(static_cast<const kivo::IBase*>(a.get())));
    EXPECT_EQ(-1, a->compare(static_cast<const kivo::IBase*>(b.get())));
    kivo::P<CNotAString> other = kivo::make<CNotAString>();
    // Which of the two comes first is left open. Only 0 is ruled out, since that would make the
    // string equal to the other object.
    int order = b->compare(static_cast<const kivo::IBase*>(other.get()));
    EXPECT_TRUE(order == -1 || order == 1);
}

TEST(StringCompareTest, CollateUsesTheRuntimeCollationOfWideText) {
    String b = String::fromUTF8("b");
    // Collation promises only the sign of its result, so these checks do not ask for 1 or -1.
    EXPECT_GT(b->collate(L"a"), 0);
    EXPECT_GT(b->collate(*String::fromLatin1("a")), 0);
    EXPECT_LT(String("a")->collate(*b), 0);
    EXPECT_EQ(0, b->collate(L"b"));
    EXPECT_EQ(std::wcscoll(L"b", L"a"), b->collate(L"a"));
    // The wide copies are terminated: collation stops at the first U+0000.
    const unsigned int withZero[] = {'b', 0, 'z'};
    // The length of 3 puts the zero and the z inside the string, yet only the b in front of them
    // is collated.
    EXPECT_EQ(0, String::fromUTF32(withZero, 3)->collate(L"b"));
}

TEST(StringCompareTest, CollateIgnoreCaseCollatesLowerCaseCopies) {
    String upper = String::fromUTF8("ABC");
    EXPECT_EQ(0, upper->collateIgnoreCase(L"abc"));
    EXPECT_EQ(0, upper->collateIgnoreCase("aBc"));
    EXPECT_EQ(0, upper->collateIgnoreCase(*String(L"abc")));
    EXPECT_NE(0, upper->collate(L"abc"));
    // Without lower-casing, B (0x42) would come before a (0x61) in the C locale. As b it comes
    // after.
    EXPECT_GT(String(L"B")->collateIgnoreCase("a"), 0);
}

TEST(StringCompareTest, CollateReadsCharTextInTheCodePage) {
    // Byte 0x80 is a character of the ANSI code page (the euro sign in 1252),
    // not the Latin-1 control character U+0080.
    char in = '\x80';
    // The second element stays 0 and terminates the single converted character for the String
    // constructor.
    wchar_t unit[2] = {0, 0};
    ASSERT_EQ(1, MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &in, 1, unit, 1));
    EXPECT_EQ(0, String(unit)->collate("\x80"));
    EXPECT_EQ(0, String(unit)->collateIgnoreCase("\x80"));
    // On a code page that maps byte 0x80 to U+0080 the two readings coincide, and the checks below
    // would prove nothing.
    if (unit[0] != 0x80) {
        EXPECT_NE(0, String(L"\x80")->collate("\x80"));
        // Unlike collate, compare reads char text as Latin-1. In 1252 that sets U+20AC against
        // U+0080.
        EXPECT_NE(0, String(unit)->compare("\x80"));
    }
}
