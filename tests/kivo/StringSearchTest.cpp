/*
 * Checks searching forwards and backwards, for single characters, texts and lists of either, and
 * counting on top of that. The parameterized tests build the searched text in the kind under test
 * and take the expected position from the same string with at, so its byte offset suits the
 * encoding. List searches also report through which entry matched, and fill in the count of a list
 * passed with -1. Two plain tests at the end fix literal byte offsets and the answers of null
 * strings.
 */
#include "StringKinds.h"

#include <gtest/gtest.h>

using kivo::String;
using kivo::StringPosition;
using kivo::TCharList;
using kivo::TStringList;
using kivotest::forEachForm;

namespace {

// The end marker serves as the answer for "not found", and some tests also pass it as the place to
// start from.
const StringPosition kNone = StringPosition::end();

class StringSearchTest : public kivotest::StringKindTest {};

} // namespace

TEST_P(StringSearchTest, IndexOfACodePointStartsAtFrom) {
    String s = make(U"abcb");
    // The cast makes the argument a code point, so the overload for single characters is the one
    // called.
    EXPECT_EQ(at(s, 1), s->indexOf(uint32_t('b')));
    // The start is inclusive: a search from 1 finds the b at 1, and one from 2 goes on to the b at
    // 3.
    EXPECT_EQ(at(s, 1), s->indexOf(uint32_t('b'), at(s, 1)));
    EXPECT_EQ(at(s, 3), s->indexOf(uint32_t('b'), 2));
    // Going forwards, -1 means the end, where nothing is left to find.
    EXPECT_EQ(kNone, s->indexOf(uint32_t('b'), -1));
    EXPECT_EQ(kNone, s->indexOf(uint32_t('x')));
    EXPECT_EQ(at(s, 3), s->indexOfIgnoreCase(uint32_t('B'), 2));
    EXPECT_EQ(kNone, s->indexOf(uint32_t('B')));
}

TEST_P(StringSearchTest, IndexOfATextFindsTheFirstOccurrenceAtOrAfterFrom) {
    struct Case {
        std::u32string text;
        std::u32string needle;
        int from;
        int found;  // character index, -1 when not found
    };
    // In the long cases the match must begin as late as the repeated characters allow: 30 a's
    // before b and a needle with 10 of them give 30 - 10 = 20, and 40 - 18 gives 22. The word
    // "needle" occupies 14 to 19 and so crosses index 16.
    const Case cases[] = {
        {U"x\u00E9bc", U"bc", 0, 2},
        {U"abcabc", U"bc", 2, 4},
        {U"abcabc", U"bc", 5, -1},
        {U"aab", U"ab", 0, 1},           // a partial match at 0 gives way to 1
        {U"aaab", U"aab", 0, 1},
        {U"abcab", U"abx", 0, -1},       // the text runs out inside a partial match
        {U"abcd", U"abcde", 0, -1},      // longer than the text
        {U"abc", U"abc", 0, 0},
        {U"abc", U"c", 2, 2},
        {U"abc", U"c", 3, -1},
        {U"", U"a", 0, -1},
        {U"a\U00010400b", U"\U00010400b", 0, 1},
        // Matches and partial matches across the 16-character buffers of the reader.
        {std::u32string(30, U'a') + U"b", std::u32string(10, U'a') + U"b", 0, 20},
        {std::u32string(14, U'-') + U"needle" + std::u32string(20, U'-'), U"needle", 3, 14},
        {std::u32string(40, U'\u00E9') + U"x", std::u32string(18, U'\u00E9') + U"x", 0, 22},
    };
    for (const Case& c : cases) {
        if (!holds(c.text))
            continue;
        String s = make(c.text);
        // The byte offset depends on the kind: index 2 behind x and é is byte 3 in UTF-8 but byte
        // 2 in Latin-1.
        StringPosition expected = c.found == -1 ? kNone : at(s, c.found);
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        forEachForm(c.needle, [&](const auto& needle) {
            EXPECT_EQ(expected, s->indexOf(needle, c.from));
            EXPECT_EQ(expected, s->indexOf(needle, at(s, c.from)));
            // The upper-case letters are absent from these cases, so ignoring case must not change
            // an answer.
            EXPECT_EQ(expected, s->indexOfIgnoreCase(needle, c.from));
        });
    }
}

TEST_P(StringSearchTest, AnEmptyNeedleIsFoundAtFromItself) {
    String s = make(U"abc");
    forEachForm(U"", [&](const auto& needle) {
        EXPECT_EQ(at(s, 0), s->indexOf(needle));
        EXPECT_EQ(at(s, 2), s->indexOf(needle, 2));
        // Even the empty needle is not found from the end marker, although it is found at an
        // ordinary index.
        EXPECT_EQ(kNone, s->indexOf(needle, kNone));
        EXPECT_EQ(at(s, 1), s->indexOfIgnoreCase(needle, at(s, 1)));
    });
}

TEST_P(StringSearchTest, IgnoreCaseMatchesLowerCaseMappedCodePoints) {
    struct Case {
        std::u32string text;
        std::u32string needle;
        int found;
    };
    // Text and needle are both lower-cased one code point at a time. U+0130 becomes i and matches
    // "iY", while sharp s stays itself and never matches S.
    const Case cases[] = {
        {U"xxabc", U"ABC", 2},
        {U"xxAbC", U"aBc", 2},
        {U"--\u00C9T\u00C9", U"\u00E9t\u00E9", 2},
        {U"x\u0130y", U"iY", 1},
        {U"x\U00010400", U"\U00010428", 1},
        {U"\u00DF", U"S", -1},
    };
    for (const Case& c : cases) {
        if (!holds(c.text))
            continue;
        String s = make(c.text);
        StringPosition expected = c.found == -1 ? kNone : at(s, c.found);
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        forEachForm(c.needle, [&](const auto& needle) {
            EXPECT_EQ(expected, s->indexOfIgnoreCase(needle));
        });
    }
}

TEST_P(StringSearchTest, IndexOfAnyCharAnswersTheEarliestCharacterAndItsListIndex) {
    String s = make(U"cab");
    // 99 is neither a list index nor -1, so a call that failed to set the result would be noticed.
    int which = 99;
    TCharList<char> narrow{"xba", -1};
    // The place in the text decides, not the order of the list: a at 1 comes before b at 2,
    // although b is listed first. The answer in which is 2, the index of a in "xba".
    EXPECT_EQ(at(s, 1), s->indexOfAnyChar(narrow, 0, &which));
    EXPECT_EQ(2, which);
    // A count of -1 asks for the list to be measured up to its terminator, and the result is
    // stored in the list for later calls.
    EXPECT_EQ(3, narrow.count);
    TCharList<wchar_t> wideList{L"xba", -1};
    EXPECT_EQ(at(s, 2), s->indexOfAnyChar(wideList, 2, &which));
    EXPECT_EQ(1, which);
    EXPECT_EQ(3, wideList.count);
    const unsigned int units[] = {'X', 'B', 0};
    TCharList<unsigned int> utf32{units, -1};
    // X and B do not occur in "cab" as written. Ignoring case, B matches the b at 2 and has list
    // index 1.
    EXPECT_EQ(kNone, s->indexOfAnyChar(utf32, at(s, 0), &which));
    EXPECT_EQ(-1, which);
    EXPECT_EQ(at(s, 2), s->indexOfAnyCharIgnoreCase(utf32, at(s, 0), &which));
    EXPECT_EQ(1, which);
    EXPECT_EQ(2, utf32.count);
    TCharList<char> empty{"", -1};
    // An empty list finds nothing and still sets which to -1.
    EXPECT_EQ(kNone, s->indexOfAnyChar(empty, 0, &which));
    EXPECT_EQ(-1, which);
    EXPECT_EQ(kNone, s->indexOfAnyCharIgnoreCase(narrow, -1, &which));
    EXPECT_EQ(-1, which);
}

TEST_P(StringSearchTest, IndexOfAnyChoosesTheEarliestTextThenTheFirstInTheList) {
    String s = make(U"xaBc");
    int which = 99;
    // The text has a capital B, so neither entry matches exactly. Ignoring case, "ab" at 1 beats
    // "bc" at 2 although it is listed later. The null pointer ends the list and is not counted.
    const char* bcFirst[] = {"bc", "ab", nullptr};
    TStringList<const char*> narrow{bcFirst, -1};
    EXPECT_EQ(kNone, s->indexOfAny(narrow, 0, &which));
    EXPECT_EQ(-1, which);
    EXPECT_EQ(2, narrow.count);
    EXPECT_EQ(at(s, 1), s->indexOfAnyIgnoreCase(narrow, 0, &which));
    EXPECT_EQ(1, which);
    // Both entries match at 1, so the one listed first wins, even when the longer one comes
    // second.
    const wchar_t* tie[] = {L"aB", L"a", nullptr};
    TStringList<const wchar_t*> wideList{tie, -1};
    EXPECT_EQ(at(s, 1), s->indexOfAny(wideList, at(s, 0), &which));
    EXPECT_EQ(0, which);
    // In a list of strings a null String plays the part of the terminator, which gives a count of
    // 2.
    String texts[] = {String("c"), String(L"a"), String(nullptr)};
    TStringList<String> strings{texts, -1};
    EXPECT_EQ(at(s, 1), s->indexOfAny(strings, 0, &which));
    EXPECT_EQ(1, which);
    EXPECT_EQ(2, strings.count);
    // From 2 the a at 1 is out of reach, which leaves c at 3, entry 0.
    EXPECT_EQ(at(s, 3), s->indexOfAnyIgnoreCase(strings, 2, &which));
    EXPECT_EQ(0, which);
    // A count of 0 is taken as an empty list and not measured, although the array has entries.
    TStringList<String> none{texts, 0};
    EXPECT_EQ(kNone, s->indexOfAny(none, 0, &which));
    EXPECT_EQ(-1, which);
    EXPECT_EQ(at(s, 1), s->indexOfAny(wideList));
}

TEST_P(StringSearchTest, LastIndexOfFindsTheLatestOccurrenceStartingAtOrBeforeFrom) {
    String s = make(U"aaaa");
    forEachForm(U"aa", [&](const auto& needle) {
        EXPECT_EQ(at(s, 2), s->lastIndexOf(needle));
        // Going backwards, -1 means starting from the end, so it gives the same answer as no start
        // at all.
        EXPECT_EQ(at(s, 2), s->lastIndexOf(needle, -1));
        // The start limits where a match begins, not where it ends: the match at 1 covers 1 and 2.
        EXPECT_EQ(at(s, 1), s->lastIndexOf(needle, 1));
        EXPECT_EQ(at(s, 0), s->lastIndexOf(needle, at(s, 0)));
        // No "aa" fits at 3, so the search moves back to 2.
        EXPECT_EQ(at(s, 2), s->lastIndexOf(needle, 3));
    });
    forEachForm(U"AA", [&](const auto& needle) {
        EXPECT_EQ(kNone, s->lastIndexOf(needle));
        EXPECT_EQ(at(s, 2), s->lastIndexOfIgnoreCase(needle));
        EXPECT_EQ(at(s, 1), s->lastIndexOfIgnoreCase(needle, 1));
    });
    forEachForm(U"aaaaa", [&](const auto& needle) { EXPECT_EQ(kNone, s->lastIndexOf(needle)); });
    String t = make(U"x\u00E9b\u00E9bz");
    // The needle occurs at 1 and 3. From 2 only the first may be used, and from 0 neither.
    forEachForm(U"\u00E9b", [&](const auto& needle) {
        EXPECT_EQ(at(t, 3), t->lastIndexOf(needle));
        EXPECT_EQ(at(t, 1), t->lastIndexOf(needle, 2));
        EXPECT_EQ(kNone, t->lastIndexOf(needle, 0));
    });
}

TEST_P(StringSearchTest, LastIndexOfAnEmptyNeedleAnswersFrom) {
    String s = make(U"abc");
    forEachForm(U"", [&](const auto& needle) {
        EXPECT_EQ(at(s, 3), s->lastIndexOf(needle));
        // The end marker is accepted as a start, but the answer is the real end, with the length
        // and the byte length, and not the marker itself.
        EXPECT_EQ((StringPosition{3, s->getByteLength()}), s->lastIndexOf(needle, kNone));
        EXPECT_EQ(at(s, 2), s->lastIndexOf(needle, 2));
        EXPECT_EQ(at(s, 0), s->lastIndexOfIgnoreCase(needle, 0));
    });
}

TEST_P(StringSearchTest, LastIndexOfACodePointReadsBackFromFrom) {
    // The code page decodes forwards only: the same answers come from a forward scan.
    String s = make(U"abcA");
    EXPECT_EQ(at(s, 0), s->lastIndexOf(uint32_t('a'), 2));
    EXPECT_EQ(at(s, 0), s->lastIndexOf(uint32_t('a')));
    // The A at 3 counts as well when case is ignored, and it is later than the a at 0.
    EXPECT_EQ(at(s, 3), s->lastIndexOfIgnoreCase(uint32_t('a')));
    EXPECT_EQ(at(s, 3), s->lastIndexOfIgnoreCase(uint32_t('a'), kNone));
    EXPECT_EQ(at(s, 3), s->lastIndexOfIgnoreCase(uint32_t('a'), 3));
    EXPECT_EQ(at(s, 0), s->lastIndexOfIgnoreCase(uint32_t('a'), at(s, 2)));
    EXPECT_EQ(at(s, 2), s->lastIndexOf(uint32_t('c'), 2));
    // The c stands at 2, behind the start, so a search back from 1 cannot see it.
    EXPECT_EQ(kNone, s->lastIndexOf(uint32_t('c'), 1));
    EXPECT_EQ(kNone, s->lastIndexOf(uint32_t('z')));
}

TEST_P(StringSearchTest, LastIndexOfAnyChoosesTheLatestOccurrence) {
    String s = make(U"abAB");
    int which = 99;
    TCharList<char> narrow{"xa", -1};
    EXPECT_EQ(at(s, 0), s->lastIndexOfAnyChar(narrow, -1, &which));
    EXPECT_EQ(1, which);
    // Ignoring case, the A at 2 matches entry a. The start itself is included.
    EXPECT_EQ(at(s, 2), s->lastIndexOfAnyCharIgnoreCase(narrow, 2, &which));
    EXPECT_EQ(1, which);
    TCharList<wchar_t> wideList{L"BA", -1};
    // The end marker again means the whole text, so B at 3 is found first; from 2 the A is the
    // latest.
    EXPECT_EQ(at(s, 3), s->lastIndexOfAnyChar(wideList, kNone, &which));
    EXPECT_EQ(0, which);
    EXPECT_EQ(at(s, 2), s->lastIndexOfAnyChar(wideList, at(s, 2), &which));
    EXPECT_EQ(1, which);
    const unsigned int units[] = {'z', 0};
    TCharList<unsigned int> utf32{units, -1};
    EXPECT_EQ(kNone, s->lastIndexOfAnyChar(utf32, -1, &which));
    EXPECT_EQ(-1, which);

    const char* texts[] = {"b", "ab", nullptr};
    TStringList<const char*> list{texts, -1};
    // The later start wins: "b" begins at 1 and "ab" at 0, although both end at the same place.
    EXPECT_EQ(at(s, 1), s->lastIndexOfAny(list, -1, &which));
    EXPECT_EQ(0, which);
    EXPECT_EQ(at(s, 3), s->lastIndexOfAnyIgnoreCase(list, -1, &which));
    EXPECT_EQ(0, which);
    // With 2 as the limit the B at 3 is too late for "b", which falls back to 1. "ab" may begin at
    // 2 and reach beyond the limit, so it wins.
    EXPECT_EQ(at(s, 2), s->lastIndexOfAnyIgnoreCase(list, 2, &which));
    EXPECT_EQ(1, which);
    // Both begin at 2, and as in the forward search the first in the list is reported.
    const wchar_t* tie[] = {L"AB", L"A", nullptr};
    TStringList<const wchar_t*> wideTexts{tie, -1};
    EXPECT_EQ(at(s, 2), s->lastIndexOfAny(wideTexts, kNone, &which));
    EXPECT_EQ(0, which);
    String strings[] = {String("q"), String(nullptr)};
    TStringList<String> missing{strings, -1};
    EXPECT_EQ(kNone, s->lastIndexOfAny(missing, -1, &which));
    EXPECT_EQ(-1, which);
}

TEST_P(StringSearchTest, CountsOccurrencesWithoutOverlap) {
    String s = make(U"aAaa");
    forEachForm(U"aa", [&](const auto& needle) {
        // Exactly, "aa" occurs only at 2. Ignoring case, matches at 0 and 2 count; the one at 1
        // overlaps the first and does not, otherwise the answer would be 3.
        EXPECT_EQ(1, s->count(needle));
        EXPECT_EQ(2, s->countIgnoreCase(needle));
    });
    EXPECT_EQ(3, s->count(uint32_t('a')));
    EXPECT_EQ(4, s->countIgnoreCase(uint32_t('A')));
    forEachForm(U"A", [&](const auto& needle) { EXPECT_EQ(4, s->countIgnoreCase(needle)); });
    forEachForm(U"b", [&](const auto& needle) { EXPECT_EQ(0, s->count(needle)); });
}

TEST_P(StringSearchTest, CountsAnyTextOrCharacterOfAList) {
    String s = make(U"abB");
    const char* texts[] = {"ab", "b", nullptr};
    TStringList<const char*> list{texts, -1};
    // "ab" at 0 is taken whole and the count goes on at 2, so the b inside it is not counted
    // again. Ignoring case, the B at 2 adds the second match.
    EXPECT_EQ(1, s->countAny(list));
    EXPECT_EQ(2, s->countAnyIgnoreCase(list));
    String strings[] = {String(L"B"), String("a")};
    // The array has no null String at its end, so its size must be given; -1 would read beyond it.
    TStringList<String> stringList{strings, 2};
    EXPECT_EQ(2, s->countAny(stringList));
    EXPECT_EQ(3, s->countAnyIgnoreCase(stringList));

    String t = make(U"abcAB");
    TCharList<char> chars{"ab", -1};
    EXPECT_EQ(2, t->countAnyChar(chars));
    EXPECT_EQ(4, t->countAnyCharIgnoreCase(chars));
    TCharList<wchar_t> wideChars{L"c", -1};
    EXPECT_EQ(1, t->countAnyChar(wideChars));
    const unsigned int none[] = {0};
    // The list holds nothing but its terminator, so it is measured as empty and counts nothing.
    TCharList<unsigned int> empty{none, -1};
    EXPECT_EQ(0, t->countAnyCharIgnoreCase(empty));
}

// An empty needle is found at the very place the count resumes from: it counts nothing.
TEST_P(StringSearchTest, CountingAnEmptyTextAnswersZero) {
    String s = make(U"abb");
    forEachForm(U"", [&](const auto& needle) {
        EXPECT_EQ(0, s->count(needle));
        EXPECT_EQ(0, s->countIgnoreCase(needle));
    });
    const wchar_t* withEmpty[] = {L"", L"B", nullptr};
    TStringList<const wchar_t*> list{withEmpty, -1};
    EXPECT_EQ(0, s->countAny(list));
    // The empty entry neither counts nor stops the counting: both b's are still found through B.
    EXPECT_EQ(2, s->countAnyIgnoreCase(list));
    const char* onlyEmpty[] = {"", nullptr};
    TStringList<const char*> empty{onlyEmpty, -1};
    EXPECT_EQ(0, s->countAnyIgnoreCase(empty));
    EXPECT_EQ(0, String()->count(L""));
}

KIVO_INSTANTIATE_FOR_ALL_KINDS(StringSearchTest);

TEST(StringSearchTest, PositionsCountTheBytesOfVariableWidthCharacters) {
    // The literal is split so that the hex escape does not swallow the b. In front of it stand one
    // byte for x and two for é, which puts b at byte 3.
    String s = String::fromUTF8("x\xC3\xA9" "bc");
    EXPECT_EQ((StringPosition{2, 3}), s->indexOf("bc"));
    EXPECT_EQ((StringPosition{1, 1}), s->indexOfIgnoreCase(L"\xC9"));
    String w(L"\xD801\xDC00" L"ab");
    // The surrogate pair is one character of four bytes, so a is at index 1 and byte 4, and b two
    // bytes further.
    EXPECT_EQ((StringPosition{1, 4}), w->indexOf(uint32_t('a')));
    EXPECT_EQ((StringPosition{2, 6}), w->lastIndexOf("b"));
}

TEST(StringSearchTest, NullStringsFindNothingButTheEmptyNeedle) {
    String null(nullptr);
    EXPECT_EQ(kNone, null->indexOf("a"));
    // A null string behaves as an empty text here: the empty needle is found at its start, which
    // is a real position and not the end marker.
    EXPECT_EQ((StringPosition{0, 0}), null->indexOf(L""));
    EXPECT_EQ(kNone, null->lastIndexOf(uint32_t('a')));
    EXPECT_EQ(0, null->count(uint32_t('a')));
}
