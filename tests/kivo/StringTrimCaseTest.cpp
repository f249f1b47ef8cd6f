/*
 * Checks trimming and case conversion, first for each string kind the fixture supplies and then
 * for the edge cases of single encodings. A trim gives a slice over the source's bytes, or the
 * empty Latin-1 string if nothing remains. A case conversion returns the very same object when no
 * character changes and otherwise builds a new string in the same encoding. What happens to a
 * mapped character the encoding cannot hold differs between Latin-1 and the code page, so each has
 * its own case.
 */
#include "StringKinds.h"

#include "kivo/CCPCharEncoding.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ICharEncoding.h"

#include <gtest/gtest.h>

#include <cstring>

using kivo::ICharEncoding;
using kivo::String;
using kivo::TCharList;
using kivotest::codePoints;

namespace {

class StringTrimCaseTest : public kivotest::StringKindTest {};

} // namespace

TEST_P(StringTrimCaseTest, TrimsTheGivenCharacterAtTheChosenEnds) {
    String s = make(U"  ab c  ");
    EXPECT_EQ(U"ab c", codePoints(s->trim(uint32_t(' '))));
    EXPECT_EQ(U"ab c  ", codePoints(s->trimStart(uint32_t(' '))));
    EXPECT_EQ(U"  ab c", codePoints(s->trimEnd(uint32_t(' '))));
    EXPECT_EQ(U"ab c", codePoints(s->trimIgnoreCase(uint32_t(' '))));
    EXPECT_EQ(U"ab c  ", codePoints(s->trimStartIgnoreCase(uint32_t(' '))));
    EXPECT_EQ(U"  ab c", codePoints(s->trimEndIgnoreCase(uint32_t(' '))));
}

// Trimming stops at the first character that does not match. Ignoring case, 'a' removes "Aa" at
// the start but nothing at the end, where an accented letter stands. The exact 'A' removes only
// one character, because a lower case 'a' follows.
TEST_P(StringTrimCaseTest, IgnoreCaseTrimsBothCases) {
    String s = make(U"AabA\u00C9\u00E9");
    EXPECT_EQ(U"bA\u00C9\u00E9", codePoints(s->trimIgnoreCase(uint32_t('a'))));
    EXPECT_EQ(U"AabA\u00C9\u00E9", codePoints(s->trim(uint32_t('a'))));
    EXPECT_EQ(U"abA\u00C9\u00E9", codePoints(s->trimStart(uint32_t('A'))));
    EXPECT_EQ(U"AabA", codePoints(s->trimEndIgnoreCase(uint32_t(0xE9))));
    EXPECT_EQ(U"AabA\u00C9", codePoints(s->trimEnd(uint32_t(0xE9))));
    // A plain char may be signed, yet the byte 0xE9 must match U+00E9 and not a sign-extended
    // value. Ignoring case, the list removes "Aa" in front and the last three characters behind,
    // which leaves "b".
    TCharList<char> letters{"a\xE9", -1};
    EXPECT_EQ(U"b", codePoints(s->trimIgnoreCase(letters)));
    EXPECT_EQ(U"bA\u00C9\u00E9", codePoints(s->trimStartIgnoreCase(letters)));
    EXPECT_EQ(U"AabA\u00C9", codePoints(s->trimEnd(letters)));
}

TEST_P(StringTrimCaseTest, TrimsAnyCharacterOfAList) {
    String s = make(U"\t  a \t b\t ");
    // A count of -1 has the list measured up to its zero, and the result is written back. The
    // later calls reuse the same lists with the count already filled in.
    TCharList<wchar_t> wideBlanks{L" \t", -1};
    EXPECT_EQ(U"a \t b", codePoints(s->trim(wideBlanks)));
    EXPECT_EQ(2, wideBlanks.count);
    TCharList<char> blanks{" \t", -1};
    EXPECT_EQ(U"a \t b\t ", codePoints(s->trimStart(blanks)));
    EXPECT_EQ(2, blanks.count);
    const unsigned int units[] = {' ', '\t', 0};
    TCharList<unsigned int> utf32Blanks{units, -1};
    EXPECT_EQ(U"\t  a \t b", codePoints(s->trimEnd(utf32Blanks)));
    EXPECT_EQ(U"a \t b", codePoints(s->trimIgnoreCase(utf32Blanks)));
    EXPECT_EQ(U"\t  a \t b", codePoints(s->trimEndIgnoreCase(wideBlanks)));
    EXPECT_EQ(U"a \t b\t ", codePoints(s->trimStartIgnoreCase(blanks)));
    // An empty list matches no character, so the text keeps its blanks.
    TCharList<char> none{"", -1};
    EXPECT_EQ(U"\t  a \t b\t ", codePoints(s->trim(none)));
}

// An already empty text takes the same path as one trimmed away completely: the result has the
// Latin-1 encoding whatever kind the source was.
TEST_P(StringTrimCaseTest, TrimmingToNothingGivesTheEmptyLatin1String) {
    const std::u32string texts[] = {U"    ", U""};
    for (const std::u32string& text : texts) {
        String s = make(text);
        const String results[] = {String(s->trim(uint32_t(' '))), String(s->trimStart(uint32_t(' '))),
                                  String(s->trimEndIgnoreCase(uint32_t(' ')))};
        for (const String& trimmed : results) {
            EXPECT_TRUE(trimmed->isEmpty());
            EXPECT_FALSE(trimmed->isNull());
            EXPECT_TRUE(trimmed->hasEncoding(ICharEncoding::kLatin1Id));
        }
    }
}

// The slice shares the source's memory, so it starts at the same address when nothing is cut, and
// one character's width further on when the first is. That width depends on the kind, hence the
// byte offset from at().
TEST_P(StringTrimCaseTest, TrimIsASliceOfThisStringEvenWhenNothingIsCut) {
    String s = make(U"abc");
    String trimmed(s->trim(uint32_t(' ')));
    EXPECT_NE(s.get(), trimmed.get());
    EXPECT_FALSE(trimmed->isTerminated());
    EXPECT_EQ(s->getData(), trimmed->getData());
    EXPECT_EQ(U"abc", codePoints(trimmed));
    String cut(s->trimStart(uint32_t('a')));
    EXPECT_EQ(static_cast<const unsigned char*>(s->getData()) + at(s, 1).byteOffset, cut->getData());
}

TEST_P(StringTrimCaseTest, CaseConversionMapsEveryCharacter) {
    struct Case {
        std::u32string text;
        std::u32string lower;
        std::u32string upper;
    };
    const Case cases[] = {
        {U"aBc", U"abc", U"ABC"},
        {U"\u00C9t\u00E9 1!", U"\u00E9t\u00E9 1!", U"\u00C9T\u00C9 1!"},
        {U"\u00DF", U"\u00DF", U"\u00DF"},
        {U"\u0130\u0131", U"i\u0131", U"\u0130I"},
        {U"\u01C5", U"\u01C6", U"\u01C4"},
        {U"\u2160", U"\u2170", U"\u2160"},
        {U"\U00010400\U00010428", U"\U00010428\U00010428", U"\U00010400\U00010400"},
        // Beyond the tables every code point maps to itself.
        {U"\U0002FA1D\U0010FFFF", U"\U0002FA1D\U0010FFFF", U"\U0002FA1D\U0010FFFF"},
    };
    for (const Case& c : cases) {
        // A kind that cannot hold the text or one of its results would store something else in its
        // place, so such rows are left out for it.
        if (!holds(c.text) || !holds(c.lower) || !holds(c.upper))
            continue;
        String s = make(c.text);
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        String lower(s->toLowerCase());
        String upper(s->toUpperCase());
        EXPECT_EQ(c.lower, codePoints(lower));
        EXPECT_EQ(c.upper, codePoints(upper));
        EXPECT_EQ(s->getEncodingId(), lower->getEncodingId());
        EXPECT_EQ(s->getEncodingId(), upper->getEncodingId());
        // Comparing two truth values tests both directions: an unchanged text must return the same
        // object, and a changed one must not.
        EXPECT_EQ(c.text == c.lower, lower.get() == s.get());
        EXPECT_EQ(c.text == c.upper, upper.get() == s.get());
        // Only a newly built result is sure to be terminated; an unchanged string comes back as it
        // was.
        EXPECT_TRUE(c.text == c.lower || lower->isTerminated());
    }
}

// With no characters there is nothing to change, so the rule of returning the same object applies
// here too.
TEST_P(StringTrimCaseTest, AnEmptyStringConvertsToItself) {
    String s = make(U"");
    EXPECT_EQ(s.get(), String(s->toLowerCase()).get());
    EXPECT_EQ(s.get(), String(s->toUpperCase()).get());
}

KIVO_INSTANTIATE_FOR_ALL_KINDS(StringTrimCaseTest);

// The two operations treat null differently: trimming turns it into an empty string that is not
// null, while conversion returns the null string itself.
TEST(StringTrimCaseTest, NullStringsTrimToTheEmptyStringAndConvertToThemselves) {
    String null(nullptr);
    String trimmed(null->trim(uint32_t(' ')));
    EXPECT_FALSE(trimmed->isNull());
    EXPECT_TRUE(trimmed->hasEncoding(ICharEncoding::kLatin1Id));
    EXPECT_EQ(null.get(), String(null->toLowerCase()).get());
    EXPECT_EQ(null.get(), String(null->toUpperCase()).get());
}

// The new character does not fit into Latin-1, so it becomes '?' and the encoding stays the same.
TEST(StringTrimCaseTest, Latin1StoresAQuestionMarkForAnUpperCaseBeyondItsRange) {
    // The upper case of y with diaeresis is U+0178.
    String s = String::fromLatin1("a\xFF");
    String upper(s->toUpperCase());
    EXPECT_TRUE(upper->hasEncoding(ICharEncoding::kLatin1Id));
    EXPECT_STREQ("A?", static_cast<const char*>(upper->getData()));
    EXPECT_EQ(2, upper->getLength());
}

// The expected character depends on the code page in use, so the encoding object is asked at run
// time. An encoded size of 0 means U+0178 cannot be stored, and then the original character must
// remain instead of a '?'. The length is asserted first because charAt(1) needs a second
// character.
TEST(StringTrimCaseTest, ACharacterWhoseMappedFormTheCodePageCannotHoldKeepsItsByte) {
    const kivo::ICharEncoding& codePage = *kivo::getGlobalInstance<kivo::CCPCharEncoding>();
    String s = String::toCodePage(String::fromLatin1("a\xFF"));
    ASSERT_EQ(2, s->getLength());
    uint32_t original = s->charAt(1);
    String upper(s->toUpperCase());
    EXPECT_EQ(2, upper->getLength());
    EXPECT_EQ(2, upper->getByteLength());
    EXPECT_EQ(uint32_t('A'), upper->charAt(0));
    if (codePage.getEncodedSize(0x178) == 0)
        EXPECT_EQ(original, upper->charAt(1));
    else
        EXPECT_EQ(0x178u, upper->charAt(1));
}

// The 'a' changes, so the string has to be rebuilt, and the byte beside it must be carried over as
// it is instead of being decoded and encoded again. Comparing 3 bytes includes the terminator.
TEST(StringTrimCaseTest, ACodePageCharacterTheRuntimeCannotEncodeBackSurvivesConversion) {
    // Byte 0x80 decodes through the ANSI code page (the euro sign in 1252),
    // which the C runtime's locale need not be able to encode again.
    String s = String::fromCodePage("a\x80");
    String upper(s->toUpperCase());
    ASSERT_EQ(2, upper->getByteLength());
    EXPECT_EQ(2, upper->getLength());
    EXPECT_EQ(0, std::memcmp("A\x80", upper->getData(), 3));
}

// A lone 0x80 is no UTF-8 character, so it is missing from getLength and from the rebuilt text. If
// no character changes, nothing is rebuilt: the same object returns with its stray byte still in
// it.
TEST(StringTrimCaseTest, CaseConversionDropsBytesThatFormNoCharacter) {
    String s = String::fromUTF8("aB\x80");
    ASSERT_EQ(2, s->getLength());
    String lower(s->toLowerCase());
    EXPECT_EQ(2, lower->getByteLength());
    EXPECT_STREQ("ab", static_cast<const char*>(lower->getData()));
    String unchanged = String::fromUTF8("ab\x80");
    EXPECT_EQ(unchanged.get(), String(unchanged->toLowerCase()).get());
}

// The pair D801 DC00 is U+10400, whose lower case U+10428 is D801 DC28, so only the second unit
// differs. Mapping units one at a time would miss it. The 8 bytes compared are the three units and
// the terminator.
TEST(StringTrimCaseTest, UTF16CaseConversionKeepsSurrogatePairsWhole) {
    String s(L"x\xD801\xDC00");
    String lower(s->toLowerCase());
    EXPECT_EQ(2, lower->getLength());
    EXPECT_EQ(0, std::memcmp(L"x\xD801\xDC28", lower->getData(), 8));
}

TEST(StringTrimCaseTest, TheValueTypeLowersThroughTheCaseTableAndKeepsItsOwnText) {
    String s(L"A\x0130\x2160z");
    String lower = s.toLowerCase();
    EXPECT_EQ(U"ai\x2170z", codePoints(lower));
    EXPECT_EQ(U"A\x0130\x2160z", codePoints(s));
}
