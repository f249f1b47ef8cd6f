/*
 * Checks a string comparer that splits both strings into runs of digits and runs of text and
 * compares them pair by pair. Two digit runs compare by value, two text runs as plain text, and a
 * digit run comes before a text run. The first pair that differs decides with -1 or 1; if none
 * differs, the difference in the number of runs is the result. Leading zeros do not count, so a
 * result of 0 does not mean that the strings are identical.
 */
#include "kivo/CNumericBasedStringComparer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using kivo::CNumericBasedStringComparer;
using kivo::make;
using kivo::P;
using kivo::String;

namespace {

// The expected result is compared exactly and not just by sign, which matters where the run counts
// differ by 2.
struct Case {
    const wchar_t* first;
    const wchar_t* second;
    int32_t expected;
};

std::wstring describe(const Case& c) {
    // The first part becomes a std::wstring so that + joins text; two plain pointers cannot be
    // added.
    return std::wstring(c.first) + L" / " + c.second;
}

class CNumericBasedStringComparerTest : public ::testing::Test {
protected:
    int32_t compare(bool ignoreCase, const wchar_t* first, const wchar_t* second) {
        return (ignoreCase ? ignoringCase : caseSensitive)->compare(String(first), String(second));
    }

    void expectAll(bool ignoreCase, std::initializer_list<Case> cases) {
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, compare(ignoreCase, c.first, c.second)) << describe(c);
    }

    P<CNumericBasedStringComparer> caseSensitive = make<CNumericBasedStringComparer>(false);
    P<CNumericBasedStringComparer> ignoringCase = make<CNumericBasedStringComparer>(true);
};

} // namespace

TEST_F(CNumericBasedStringComparerTest, DigitRunsCompareByValue) {
    // For "file9" and "file10" the text runs are equal and 9 < 10 decides, where plain text order
    // would put '1' before '9'. 3000000000 lies above the signed 32-bit range.
    expectAll(false, {
                         {L"file9", L"file10", -1},
                         {L"file10", L"file9", 1},
                         {L"a007", L"a7", 0},
                         {L"0", L"00", 0},
                         {L"a1b2", L"a1b10", -1},
                         {L"img12.png", L"img12.png", 0},
                         {L"3000000000", L"1", 1},
                         {L"1", L"3000000000", -1},
                         {L"4294967295", L"4294967294", 1},
                     });
}

TEST_F(CNumericBasedStringComparerTest, DigitRunOrdersBeforeText) {
    expectAll(false, {
                         {L"10", L"abc", -1},
                         {L"abc", L"10", 1},
                         {L"1a", L"a1", -1},
                         {L"a1", L"1a", 1},
                         // A digit run first even where plain order puts "-" before "9".
                         {L"9", L"-", -1},
                     });
}

TEST_F(CNumericBasedStringComparerTest, TextRunsCompareAsPlainText) {
    // Without case folding 'F' (0x46) comes before 'f' (0x66).
    expectAll(false, {
                         {L"a07b", L"a7c", -1},
                         {L"File10", L"file10", -1},
                         {L"abc", L"abd", -1},
                         {L"", L"a", -1},
                         {L"", L"", 0},
                     });
    // "FILE" and "file" now count as equal, so 9 < 10 decides the second case.
    expectAll(true, {
                        {L"File10", L"file10", 0},
                        {L"FILE9", L"file10", -1},
                        {L"a07B", L"A7c", -1},
                    });
}

TEST_F(CNumericBasedStringComparerTest, EqualRunsOrderByTheirNumberOfRuns) {
    // "x1" has the runs x, 1 and "x01y2" has x, 01, y, 2. The shared pairs are equal, so the
    // result is 2 - 4 = -2.
    expectAll(false, {
                         {L"x1", L"x1y", -1},
                         {L"x1y", L"x1", 1},
                         {L"x1", L"x01y2", -2},
                         {L"a", L"a1", -1},
                     });
}

TEST_F(CNumericBasedStringComparerTest, OnlyAsciiDigitsFormNumbers) {
    // Arabic-Indic digits are text: U+0662 orders after U+0661 U+0660 by code
    // point, though two is less than ten.
    expectAll(false, {
                         {L"\u0662", L"\u0661\u0660", 1},
                         {L"\u0661", L"1", 1},
                         {L"x\uFF19", L"x10", 1},
                     });
}

// Runs of any length compare by value: no wrapping at 32 or 64 bits.
TEST_F(CNumericBasedStringComparerTest, LongDigitRunsDoNotWrap) {
    // 4294967297 is 2^32 + 1 and would wrap to 1, below 2; 18446744073709551617 is 2^64 + 1 and
    // would wrap to 1, equal to its partner.
    expectAll(false, {
                         {L"4294967297", L"2", 1},
                         {L"4294967296", L"0", 1},
                         {L"file4294967297", L"file2", 1},
                         {L"file2", L"file4294967297", -1},
                         {L"18446744073709551617", L"1", 1},
                         {L"99999999999999999999", L"100000000000000000000", -1},
                         {L"000000000000000000001", L"1", 0},
                         {L"v12345678901234567890", L"v12345678901234567891", -1},
                     });
}

TEST(CNumericBasedStringComparerDigitRuns, AgreeWithTheValuesOfRunsThatFitIn32Bits) {
    // The values sit around changes in digit count and around the limits 2^31 and 2^32.
    const uint32_t values[] = {0, 1, 7, 9, 10, 99, 100, 65535, 2147483647u, 2147483648u, 4294967294u, 4294967295u};
    for (uint32_t a : values) {
        for (uint32_t b : values) {
            int32_t expected = a < b ? -1 : (a > b ? 1 : 0);
            std::wstring first = std::to_wstring(a);
            // For 10 against "0009", counting digits before dropping the zeros would wrongly order
            // 10 first.
            std::wstring padded = L"000" + std::to_wstring(b);
            EXPECT_EQ(expected, CNumericBasedStringComparer::compareDigitRuns(String(first.c_str()), String(padded.c_str())))
                << a << " / " << b;
        }
    }
}

TEST(CNumericBasedStringComparerDigitRuns, ReadDigitsOfEveryEncoding) {
    // The two sides are built in different ways, so equal digits must match whatever the source
    // encoding.
    EXPECT_EQ(0, CNumericBasedStringComparer::compareDigitRuns(String::fromLatin1("0042"), String(L"42")));
    EXPECT_EQ(-1, CNumericBasedStringComparer::compareDigitRuns(String::fromUTF8("41"), String("042")));
    EXPECT_EQ(1, CNumericBasedStringComparer::compareDigitRuns(String::fromUTF8("100"), String(L"99")));
}
