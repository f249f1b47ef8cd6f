/*
 * Checks the conversions between text and numbers in CInt, CInt64 and CDouble. The parsers either
 * consume the whole text or raise a CParseError, whose texts parseErrorMessage turns into a
 * comparable string. Integers that are too large wrap around, while a floating point value that is
 * too large becomes infinity. Floating point output is rounded, so its way back is compared with a
 * tolerance.
 */
#include "kivo/CDouble.h"
#include "kivo/CInt.h"
#include "kivo/CInt64.h"
#include "kivo/CParseError.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using kivo::CDouble;
using kivo::CInt;
using kivo::CInt64;
using kivo::String;
using kivo::test::wideText;

namespace {

// Runs the call and answers the message of its CParseError, checking the error's type on the way.
// A call that returns normally gives "(no error)", which matches no expected message; exceptions
// of other types pass through and fail the test.
std::wstring parseErrorMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const kivo::CParseError& e) {
        EXPECT_EQ(L"Parse error", wideText(e.getType()));
        return wideText(e.getMessage());
    }
    return L"(no error)";
}

} // namespace

TEST(NumberTextTest, ParsesSignedIntegersOfAnyBase) {
    struct Case {
        const wchar_t* text;
        int32_t base;
        int32_t expected;
    };
    // Values wrap modulo 2^32: 4294967295 becomes -1, 4294967296 becomes 0, and 2147483648 becomes
    // INT32_MIN. In base 36 z counts 35, so "-Zz" is -(35 * 36 + 35) = -1295.
    const Case cases[] = {
        {L"-42", 10, -42},       {L"+7", 10, 7},          {L"0", 10, 0},
        {L"ff", 16, 255},        {L"FF", 16, 255},        {L"-Zz", 36, -(35 * 36 + 35)},
        {L"4294967295", 10, -1}, {L"4294967296", 10, 0},  {L"2147483648", 10, INT32_MIN},
        {L"777", 8, 511},        {L"11", 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CInt::parse(String(c.text), c.base)) << c.text;
}

TEST(NumberTextTest, ParsesUnsignedAnd64BitIntegers) {
    EXPECT_EQ(4294967295u, CInt::parseUnsigned(String("4294967295"), 10));
    EXPECT_EQ(255u, CInt::parseUnsigned(String("ff"), 16));
    // The smallest value is spelled as a subtraction because 9223372036854775808 does not fit a
    // signed 64-bit literal.
    EXPECT_EQ(-9223372036854775807LL - 1, CInt64::parse(String("-9223372036854775808"), 10));
    EXPECT_EQ(1099511627776LL, CInt64::parse(String("+1099511627776"), 10));
    EXPECT_EQ(18446744073709551615ULL, CInt64::parseUnsigned(String("18446744073709551615"), 10));
    // One above the largest unsigned value, 2^64, wraps to 0.
    EXPECT_EQ(0ULL, CInt64::parseUnsigned(String("18446744073709551616"), 10));
}

TEST(NumberTextTest, IntegerParsersTakeOnlyTheWholeText) {
    // The last text is the Arabic-Indic digit one: a digit in Unicode, but not for these parsers.
    const wchar_t* rejectedSigned[] = {L"12a", L" 1", L"1 ", L"", L"-", L"+", L"--1", L"+-1", L"0x10",
                                       L"1.0", L"\u0661"};
    for (const wchar_t* t : rejectedSigned) {
        EXPECT_EQ(L"Error parsing integer.", parseErrorMessage([t] { CInt::parse(String(t), 10); }))
            << t;
        EXPECT_EQ(L"Error parsing integer.", parseErrorMessage([t] { CInt64::parse(String(t), 10); }))
            << t;
    }
    // The unsigned parsers refuse a sign altogether, even the plus that the signed ones take.
    const wchar_t* rejectedUnsigned[] = {L"-1", L"+1", L"", L"1x"};
    for (const wchar_t* t : rejectedUnsigned) {
        EXPECT_EQ(L"Error parsing integer.",
                  parseErrorMessage([t] { CInt::parseUnsigned(String(t), 10); }))
            << t;
        EXPECT_EQ(L"Error parsing integer.",
                  parseErrorMessage([t] { CInt64::parseUnsigned(String(t), 10); }))
            << t;
    }
}

// The base only limits the digits, which must be below it. Base 1 therefore still takes "0" but
// refuses "1", and base 40 reads "1z" as 1 * 40 + 35 = 75.
TEST(NumberTextTest, BaseIsNotChecked) {
    EXPECT_THROW(CInt::parse(String("1"), 0), kivo::CParseError);
    EXPECT_THROW(CInt::parse(String("1"), 1), kivo::CParseError);
    EXPECT_EQ(0, CInt::parse(String("0"), 1));
    EXPECT_EQ(40 + 35, CInt::parse(String("1z"), 40));
}

TEST(NumberTextTest, WritesDecimalIntegers) {
    EXPECT_EQ(L"-2147483648", wideText(CInt::toString(INT32_MIN)));
    EXPECT_EQ(L"2147483647", wideText(CInt::toString(INT32_MAX)));
    EXPECT_EQ(L"0", wideText(CInt::toString(0)));
    EXPECT_EQ(L"1099511627776", wideText(CInt64::toString(1LL << 40)));
    EXPECT_EQ(L"-9223372036854775808", wideText(CInt64::toString(INT64_MIN)));
}

TEST(NumberTextTest, ParsesDecimalFloatingPointText) {
    struct Case {
        const wchar_t* text;
        double expected;
    };
    // D works as an exponent letter like E. An exponent without digits counts as zero, so "1e+" is
    // 1, and digits may be absent on one side of the point.
    const Case cases[] = {
        {L"1.5", 1.5},   {L".5", 0.5},     {L"5.", 5.0},     {L"-2e3", -2000.0}, {L"1E+2", 100.0},
        {L"1d2", 100.0}, {L"1D-2", 0.01},  {L"1e", 1.0},     {L"1e+", 1.0},      {L"+0.25", 0.25},
        {L"-0", -0.0},   {L"007", 7.0},    {L"1.e1", 10.0},  {L"0.1", 0.1},
        {L"1e999", std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CDouble::parse(String(c.text))) << c.text;
}

TEST(NumberTextTest, FloatingPointParserRejectsAnythingButANumber) {
    // At least one digit must stand before the exponent, which rules out "e5" and "-.e1".
    // Hexadecimal, inf and nan are refused too, although the C function strtod takes them.
    const wchar_t* rejected[] = {L"1.5 ", L" 1.5", L"\t1", L"abc", L".", L"-", L"+", L"", L"1,5",
                                 L"0x1p3", L"inf", L"nan", L"1e5x", L"1..2", L"e5", L"-.e1",
                                 L"1,000"};
    for (const wchar_t* t : rejected) {
        EXPECT_EQ(L"Error parsing floating point value.",
                  parseErrorMessage([t] { CDouble::parse(String(t)); }))
            << t;
    }
}

TEST(NumberTextTest, WritesFloatingPointTextAsTheWindowsRuntimeDoes) {
    struct Case {
        double value;
        const wchar_t* expected;
    };
    // Six significant digits are kept, and the exponent has at least three. 123456789 is rounded
    // to 1.23457e+008; 100000 still fits six digits, while 1000000 turns to exponent form.
    const Case cases[] = {
        {100000.0, L"100000"},    {1000000.0, L"1e+006"},      {0.00001, L"1e-005"},
        {123456789.0, L"1.23457e+008"}, {0.5, L"0.5"},         {-2.25, L"-2.25"},
        {0.0001, L"0.0001"},      {1e300, L"1e+300"},          {0.0, L"0"},
        {3.0, L"3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, wideText(CDouble::toString(c.value))) << c.value;
}

TEST(NumberTextTest, WrittenFloatingPointTextParsesBack) {
    const double values[] = {1e6, 1e-5, 123456789.0, -0.5, 42.0};
    for (double v : values) {
        double back = CDouble::parse(CDouble::toString(v));
        // The tolerance grows with the value: 123456789 comes back as 123457000, which is 211 off,
        // with about 1235 allowed.
        EXPECT_NEAR(v, back, std::fabs(v) * 1e-5) << v;
    }
}
