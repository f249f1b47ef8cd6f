/*
 * Checks the sign that the comparer returns for pairs of texts, once respecting case and once
 * ignoring it. One table holds both expected results, and two comparers run over the same rows. A
 * second test compares equal characters stored in different encodings.
 */
#include "kivo/CAlphanumericStringComparer.h"

#include <gtest/gtest.h>

#include <string>

using kivo::CAlphanumericStringComparer;
using kivo::make;
using kivo::P;
using kivo::String;

namespace {

struct Case {
    const wchar_t* first;
    const wchar_t* second;
    // The results are compared exactly, so the comparer has to answer -1, 0 or 1 and not just some
    // negative or positive number.
    int32_t caseSensitive;
    int32_t ignoringCase;
};

std::wstring describe(const Case& c) {
    return std::wstring(c.first) + L" / " + c.second;
}

} // namespace

TEST(CAlphanumericStringComparerTest, OrdersByCodePointWithAndWithoutCase) {
    // Digits are compared as characters, not as numbers: "file9" follows "file10" because '9' is
    // greater than '1'. For "a" and "B" the sign flips: 97 is above 66, but without case a comes
    // before b.
    const Case cases[] = {
        {L"file9", L"file10", 1, 1},
        {L"file10", L"file9", -1, -1},
        {L"abc", L"abd", -1, -1},
        {L"ab", L"abc", -1, -1},
        {L"abc", L"ab", 1, 1},
        {L"File", L"file", -1, 0},
        {L"a", L"B", 1, -1},
        {L"\u00C4rger", L"\u00E4rger", -1, 0},
        {L"same", L"same", 0, 0},
        {L"", L"", 0, 0},
        {L"", L"a", -1, -1},
    };
    P<CAlphanumericStringComparer> plain = make<CAlphanumericStringComparer>(false);
    P<CAlphanumericStringComparer> ignoringCase = make<CAlphanumericStringComparer>(true);
    for (const Case& c : cases) {
        EXPECT_EQ(c.caseSensitive, plain->compare(String(c.first), String(c.second))) << describe(c);
        EXPECT_EQ(c.ignoringCase, ignoringCase->compare(String(c.first), String(c.second))) << describe(c);
    }
}

TEST(CAlphanumericStringComparerTest, TextsOfDifferentEncodingsCompareByTheirCharacters) {
    P<CAlphanumericStringComparer> plain = make<CAlphanumericStringComparer>(false);
    EXPECT_EQ(0, plain->compare(String::fromLatin1("caf\xE9"), String(L"caf\u00E9")));
    EXPECT_EQ(0, plain->compare(String::fromUTF8("caf\xC3\xA9"), String::fromLatin1("caf\xE9")));
    EXPECT_EQ(-1, plain->compare(String::fromUTF8("caf\xC3\xA9"), String(L"caf\u00EA")));
}
