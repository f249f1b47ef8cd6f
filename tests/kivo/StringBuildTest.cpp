/*
 * Checks the String operations that build new text: append, prepend, replaceRange and the replace
 * family. The parameterised tests run the same expectations on source strings of different kinds
 * and compare code points, so results do not depend on how the text is stored. Three rules recur:
 * the source never changes, a replace without an occurrence answers the same object, and a result
 * whose characters do not fit the source's encoding moves to UTF-8 or is refused, except in
 * Latin-1, which stores a question mark.
 */
#include "StringKinds.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/ICharEncoding.h"

#include <gtest/gtest.h>

using kivo::ICharEncoding;
using kivo::String;
using kivo::TCharList;
using kivo::TStringList;
using kivotest::codePoints;
using kivotest::forEachForm;

namespace {

class StringBuildTest : public kivotest::StringKindTest {};

// Makes an argument in UTF-32 whatever kind the source string has, so that no character is lost
// before the operation under test sees it.
String utf32(const std::u32string& text) {
    return kivotest::make(kivotest::Kind::UTF32, text);
}

} // namespace

TEST_P(StringBuildTest, AppendAndPrependMakeANewStringInTheSameEncoding) {
    String s = make(U"b\u00E9");
    // The lambda takes its argument as auto because forEachForm passes the same text in several
    // types; the body is compiled for each of them and so reaches the matching overloads.
    forEachForm(U"xy", [&](const auto& text) {
        String appended(s->append(text));
        EXPECT_EQ(U"b\u00E9xy", codePoints(appended));
        EXPECT_EQ(s->getEncodingId(), appended->getEncodingId());
        EXPECT_TRUE(appended->isTerminated());
        String prepended(s->prepend(text));
        EXPECT_EQ(U"xyb\u00E9", codePoints(prepended));
        EXPECT_EQ(s->getEncodingId(), prepended->getEncodingId());
    });
    // Appending nothing still makes a new object with equal text, unlike a replace that finds
    // nothing, which answers the source itself.
    forEachForm(U"", [&](const auto& text) {
        String same(s->append(text));
        EXPECT_NE(s.get(), same.get());
        EXPECT_TRUE(same->equals(*s));
    });
    EXPECT_EQ(U"b\u00E9", codePoints(s));
}

TEST_P(StringBuildTest, ReplaceRangeInsertsReplacesAndCuts) {
    String s = make(U"h\u00E9llo");
    struct Case {
        int at;
        int count;
        std::u32string expected;
    };
    // A count of 0 only inserts, and -1 reaches to the end of the string: {2, -1} keeps the first
    // two characters and cuts "llo". Position 5 is the end of the text and still valid.
    const Case cases[] = {
        {1, 0, U"hXYZ\u00E9llo"}, {1, 1, U"hXYZllo"}, {2, -1, U"h\u00E9XYZ"},
        {5, 0, U"h\u00E9lloXYZ"}, {0, 5, U"XYZ"}, {0, 0, U"XYZh\u00E9llo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at << " count " << c.count);
        forEachForm(U"XYZ", [&](const auto& text) {
            EXPECT_EQ(c.expected, codePoints(s->replaceRange(c.at, c.count, text)));
            // The same range again, with its start given as a position in s in place of a
            // character index.
            EXPECT_EQ(c.expected, codePoints(s->replaceRange(at(s, c.at), c.count, text)));
        });
    }
}

TEST_P(StringBuildTest, ReplaceFindsOccurrencesLeftToRightWithoutSearchingTheReplacement) {
    struct Case {
        std::u32string text;
        std::u32string search;
        std::u32string replacement;
        std::u32string exact;
        std::u32string ignoringCase;
    };
    // After a hit the search goes on behind it. "aaaaa" holds "aa" at 0 and 2 and leaves one a,
    // hence "bba"; in "aa" the inserted letters are not searched again, or the second case would
    // never end. The texts stay within U+00FF because they are also passed as Latin-1.
    const Case cases[] = {
        {U"aaaaa", U"aa", U"b", U"bba", U"bba"},
        {U"aa", U"a", U"aa", U"aaaa", U"aaaa"},
        {U"AbAB", U"ab", U"x", U"AbAB", U"xx"},
        {U"%F% and %f%", U"%F%", U"\u00E9t\u00E9", U"\u00E9t\u00E9 and %f%",
         U"\u00E9t\u00E9 and \u00E9t\u00E9"},
        {U"abcabc", U"bc", U"", U"aa", U"aa"},
        {U"x\u00C9x", U"\u00E9", U"e", U"x\u00C9x", U"xex"},
    };
    for (const Case& c : cases) {
        String s = make(c.text);
        // The loop variable refers into the array, so the pointer difference is the index of the
        // case.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        String search = utf32(c.search);
        String replacement = utf32(c.replacement);
        EXPECT_EQ(c.exact, codePoints(s->replace(*search, *replacement)));
        EXPECT_EQ(c.ignoringCase, codePoints(s->replaceIgnoreCase(*search, *replacement)));
        std::wstring ws = kivotest::wide(c.search);
        std::wstring wr = kivotest::wide(c.replacement);
        EXPECT_EQ(c.exact, codePoints(s->replace(ws.c_str(), wr.c_str())));
        EXPECT_EQ(c.ignoringCase, codePoints(s->replaceIgnoreCase(ws.c_str(), wr.c_str())));
        std::string ls = kivotest::latin1(c.search);
        std::string lr = kivotest::latin1(c.replacement);
        EXPECT_EQ(c.exact, codePoints(s->replace(ls.c_str(), lr.c_str())));
        EXPECT_EQ(c.ignoringCase, codePoints(s->replaceIgnoreCase(ls.c_str(), lr.c_str())));
    }
}

TEST_P(StringBuildTest, ReplaceWithoutAnOccurrenceAnswersTheSameObject) {
    String s = make(U"abc");
    // Wrapping the result in a String and comparing pointers proves identity, which is stricter
    // than equal text.
    EXPECT_EQ(s.get(), String(s->replace(L"x", L"y")).get());
    EXPECT_EQ(s.get(), String(s->replaceIgnoreCase("X", "y")).get());
    EXPECT_EQ(s.get(), String(s->replace(uint32_t('z'), uint32_t('y'))).get());
    // Even a replacement the encoding cannot hold changes nothing without an occurrence.
    EXPECT_EQ(s.get(), String(s->replace(L"x", L"\xD83D\xDE00")).get());
    TCharList<char> none{"xyz", -1};
    EXPECT_EQ(s.get(), String(s->replaceAnyChar(none, uint32_t('q'))).get());
}

// An empty search text would be found again and again at one place: it matches nothing.
TEST_P(StringBuildTest, ReplacingAnEmptySearchTextLeavesTheStringUnchanged) {
    String s = make(U"abc");
    forEachForm(U"", [&](const auto& empty) {
        EXPECT_EQ(s.get(), String(s->replace(empty, empty)).get());
        EXPECT_EQ(s.get(), String(s->replaceIgnoreCase(empty, empty)).get());
    });
    EXPECT_EQ(s.get(), String(s->replace(L"", L"x")).get());
    const char* onlyEmpty[] = {"", nullptr};
    TStringList<const char*> empty{onlyEmpty, -1};
    EXPECT_EQ(s.get(), String(s->replaceAny(empty, "x")).get());
    // An empty entry in a list is passed over, and the others still count: "B" does not occur in
    // "abc" with exact case, but matches the b when case is ignored.
    const wchar_t* withEmpty[] = {L"", L"B", nullptr};
    TStringList<const wchar_t*> list{withEmpty, -1};
    EXPECT_EQ(s.get(), String(s->replaceAny(list, L"x")).get());
    EXPECT_EQ(U"axc", codePoints(s->replaceAnyIgnoreCase(list, L"x")));
}

TEST_P(StringBuildTest, ReplacesCodePointsAndCharactersOfAList) {
    String s = make(U"aBcAb");
    EXPECT_EQ(U"xBcAb", codePoints(s->replace(uint32_t('a'), uint32_t('x'))));
    EXPECT_EQ(U"xBcxb", codePoints(s->replaceIgnoreCase(uint32_t('A'), uint32_t('x'))));
    // A count of -1 leaves the length of the list open. The first call finds the end and stores
    // the number in the list, so count is 2 afterwards and the second call starts from that.
    TCharList<char> narrow{"ab", -1};
    EXPECT_EQ(U"-BcA-", codePoints(s->replaceAnyChar(narrow, uint32_t('-'))));
    EXPECT_EQ(2, narrow.count);
    EXPECT_EQ(U"--c--", codePoints(s->replaceAnyCharIgnoreCase(narrow, uint32_t('-'))));
    TCharList<wchar_t> wideList{L"Bc", -1};
    // The replacement may be longer than the one character it stands for: B and c each become
    // "<>".
    EXPECT_EQ(U"a<><>Ab", codePoints(s->replaceAnyChar(wideList, *String("<>"))));
    EXPECT_EQ(U"a<><>A<>", codePoints(s->replaceAnyCharIgnoreCase(wideList, *String("<>"))));
    const unsigned int units[] = {'b', 0};
    TCharList<unsigned int> utf32List{units, -1};
    // An empty replacement deletes the characters found.
    EXPECT_EQ(U"aBcA", codePoints(s->replaceAnyChar(utf32List, *String())));
    EXPECT_EQ(U"acA", codePoints(s->replaceAnyCharIgnoreCase(utf32List, *String())));
}

TEST_P(StringBuildTest, ReplaceAnyTakesTheEarliestTextThenTheFirstInTheList) {
    String s = make(U"ab-AB");
    // Both entries match at position 0, so the order in the list decides: "a" comes first and
    // leaves the b behind. With the longer text first, as below, the whole "ab" is replaced.
    const char* shortFirst[] = {"a", "ab", nullptr};
    TStringList<const char*> a{shortFirst, -1};
    EXPECT_EQ(U"_b-AB", codePoints(s->replaceAny(a, "_")));
    EXPECT_EQ(U"_b-_B", codePoints(s->replaceAnyIgnoreCase(a, "_")));
    const wchar_t* longFirst[] = {L"ab", L"a", nullptr};
    TStringList<const wchar_t*> b{longFirst, -1};
    EXPECT_EQ(U"_-AB", codePoints(s->replaceAny(b, L"_")));
    EXPECT_EQ(U"_-_", codePoints(s->replaceAnyIgnoreCase(b, L"_")));
    String texts[] = {String("-"), String(L"B")};
    // An array of String has no null at its end, so the count is given here, unlike in the lists
    // of pointers above.
    TStringList<String> strings{texts, 2};
    EXPECT_EQ(U"ab..A..", codePoints(s->replaceAny(strings, *String(".."))));
    EXPECT_EQ(U"a....A..", codePoints(s->replaceAnyIgnoreCase(strings, *String(".."))));
}

TEST_P(StringBuildTest, BuildingLeavesTheSourceAndItsBufferAlone) {
    String s = make(U"abcabc");
    // Taken before anything is built, so that the last check can tell whether the source was given
    // another buffer.
    const void* data = s->getData();
    String replaced(s->replace("b", "XX"));
    String appended(s->append(L"!"));
    EXPECT_NE(data, replaced->getData());
    EXPECT_TRUE(replaced->isTerminated());
    EXPECT_EQ(U"abcabc", codePoints(s));
    EXPECT_EQ(data, s->getData());
}

TEST_P(StringBuildTest, EncodingsThatCannotHoldAnInsertedCharacterSwitchToUTF8) {
    String s = make(U"a\u00E9");
    // A lone surrogate, which no universal-character name may spell.
    const std::u32string inserted = {0x1F600, 0xD800};
    String text = utf32(inserted);
    String appended(s->append(*text));
    // U+1F600 alone, without the surrogate: UTF-16 can store it as a pair and keeps its encoding
    // here, although the append above had to switch.
    String replaced(s->replace(uint32_t('a'), 0x1F600u));
    switch (GetParam()) {
    case kivotest::Kind::Latin1:
        // Latin-1 never switches: a character above U+00FF is stored as "?".
        EXPECT_TRUE(appended->hasEncoding(ICharEncoding::kLatin1Id));
        EXPECT_EQ(U"a\u00E9??", codePoints(appended));
        EXPECT_EQ(U"?\u00E9", codePoints(replaced));
        break;
    case kivotest::Kind::UTF32:
        EXPECT_TRUE(appended->hasEncoding(ICharEncoding::kUTF32Id));
        EXPECT_EQ(U"a\u00E9" + inserted, codePoints(appended));
        break;
    default:
        // UTF-16 holds no lone surrogate, the code page no character beyond U+FFFF.
        EXPECT_TRUE(appended->hasEncoding(ICharEncoding::kUTF8Id));
        EXPECT_EQ(U"a\u00E9" + inserted, codePoints(appended));
        EXPECT_EQ(U"\U0001F600\u00E9", codePoints(replaced));
        // UTF-16 holds U+1F600 itself.
        EXPECT_EQ(GetParam() == kivotest::Kind::CodePage ? ICharEncoding::kUTF8Id : s->getEncodingId(),
                  replaced->getEncodingId());
        break;
    }
    // Covers é with the inserted text, so only the a remains in front. Latin-1 is left out because
    // it would hold question marks.
    String ranged(s->replaceRange(1, 1, *text));
    if (GetParam() != kivotest::Kind::Latin1)
        EXPECT_EQ(U"a" + inserted, codePoints(ranged));
}

// Not even UTF-8 holds a value above U+10FFFF: the switch to UTF-8 cannot help.
TEST_P(StringBuildTest, InsertingACodePointAboveUnicodeIsRefusedWhereNoEncodingHoldsIt) {
    String s = make(U"ab");
    String beyond = utf32(U"x\U0010FFFF");
    const unsigned int units[] = {'x', 0x110000, 0};
    // The length of 2 leaves out the closing zero. 0x110000 is the first value above the range of
    // Unicode.
    String invalid = String::fromUTF32(units, 2);
    // These two kinds never switch encoding: UTF-32 stores the value as a plain unit and Latin-1
    // puts a question mark, so only lengths are compared, 2 + 2 = 4 after the append.
    bool keeps = GetParam() == kivotest::Kind::Latin1 || GetParam() == kivotest::Kind::UTF32;
    if (keeps) {
        EXPECT_EQ(4, String(s->append(*invalid))->getLength());
        EXPECT_EQ(2, String(s->replace(uint32_t('a'), 0x110000u))->getLength());
        return;
    }
    EXPECT_THROW(s->append(*invalid), kivo::CInvalidArgError);
    EXPECT_THROW(s->prepend(*invalid), kivo::CInvalidArgError);
    EXPECT_THROW(s->replaceRange(1, 0, *invalid), kivo::CInvalidArgError);
    EXPECT_THROW(s->replace(uint32_t('a'), 0x110000u), kivo::CInvalidArgError);
    EXPECT_THROW(s->replace(*String("b"), *invalid), kivo::CInvalidArgError);
    TCharList<char> list{"ab", -1};
    EXPECT_THROW(s->replaceAnyChar(list, 0x7FFFFFFFu), kivo::CInvalidArgError);
    // Without an occurrence nothing is inserted, and nothing is refused.
    EXPECT_EQ(s.get(), String(s->replace(uint32_t('z'), 0x110000u)).get());
    // The last code point of Unicode still goes in.
    EXPECT_EQ(U"abx\U0010FFFF", codePoints(s->append(*beyond)));
    // The refused calls must have left the source as it was.
    EXPECT_EQ(U"ab", codePoints(s));
}

// A parameterised test has no values of its own; this supplies the kinds for the tests above.
// Those below run once, outside the parameters.
KIVO_INSTANTIATE_FOR_ALL_KINDS(StringBuildTest);

TEST(StringBuildTest, TheRefusalNamesTheOperation) {
    const unsigned int units[] = {0x110000, 0};
    try {
        // Without a length, fromUTF32 reads up to the zero unit.
        String(L"a")->append(*String::fromUTF32(units));
        FAIL() << "no exception";
    } catch (const kivo::CInvalidArgError& error) {
        String message = error.getMessage();
        // The message of a refused append speaks of replaceRange, and an index of -1 would mean
        // that the text is not in it.
        EXPECT_NE(-1, message->indexOf("replaceRange").charIndex);
        EXPECT_NE(-1, message->indexOf("U+10FFFF").charIndex);
    }
}

// A String made from nullptr can still be called. Appending gives ordinary text, while a replace,
// which finds nothing in it, answers the same null string.
TEST(StringBuildTest, NullStringsBuildNonNullText) {
    String null(nullptr);
    String appended(null->append("x"));
    EXPECT_FALSE(appended->isNull());
    EXPECT_TRUE(appended->equals("x"));
    EXPECT_EQ(null.get(), String(null->replaceIgnoreCase("a", "b")).get());
    TCharList<wchar_t> list{L"a", -1};
    EXPECT_EQ(null.get(), String(null->replaceAnyChar(list, uint32_t('b'))).get());
}
