/*
 * Checks the conversion of unsigned 64-bit values to digits of a caller-chosen alphabet, and the
 * lookup of a digit character in it. The alphabet's length is the base, and a character's first
 * index is its digit value. Errors are turned into text by a helper so that a test can search the
 * message.
 */
#include "kivo/CNumericBaseConverter.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using kivo::CNumericBaseConverter;
using kivo::make;
using kivo::P;
using kivo::test::wideText;

namespace {

const char kDecimal[] = "0123456789";
const char kHex[] = "0123456789ABCDEF";

// Lets an error of another type pass through to the test runner; when nothing is thrown, the
// returned marker makes the later searches fail.
std::wstring messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const kivo::CInvalidArgError& e) {
        return wideText(e.getMessage());
    }
    return L"(no error)";
}

} // namespace

TEST(CNumericBaseConverterTest, FormatsMostSignificantDigitFirst) {
    struct Case {
        const char* alphabet;
        uint64_t value;
        const wchar_t* expected;
    };
    // Kept in a named string because the table below stores just the pointer from c_str().
    const std::wstring sixtyFourOnes(64, L'1');
    // With "xyz" as base 3, 5 = 1 * 3 + 2 gives "yz". Zero gives "0" even when the alphabet lacks
    // that character or is empty.
    const Case cases[] = {
        {kDecimal, 1234, L"1234"},
        {"01", 5, L"101"},
        {kHex, 0xBEEF, L"BEEF"},
        {kDecimal, 18446744073709551615ULL, L"18446744073709551615"},
        {"01", 18446744073709551615ULL, sixtyFourOnes.c_str()},
        {"xyz", 5, L"yz"},
        {kDecimal, 0, L"0"},
        {"01", 0, L"0"},
        {"ab", 0, L"0"},
        {"", 0, L"0"},
    };
    for (const Case& c : cases) {
        P<CNumericBaseConverter> converter = make<CNumericBaseConverter>(c.alphabet);
        EXPECT_EQ(c.expected, wideText(converter->format(c.value))) << c.alphabet << " " << c.value;
    }
}

TEST(CNumericBaseConverterTest, BaseIsTheAlphabetLength) {
    EXPECT_EQ(10, make<CNumericBaseConverter>(kDecimal)->getBase());
    EXPECT_EQ(16, make<CNumericBaseConverter>(kHex)->getBase());
    EXPECT_EQ(0, make<CNumericBaseConverter>("")->getBase());
}

TEST(CNumericBaseConverterTest, CopiesTheAlphabet) {
    char alphabet[] = "01";
    P<CNumericBaseConverter> converter = make<CNumericBaseConverter>(alphabet);
    // Were the caller's buffer still in use, 5 would now print as "X0X".
    alphabet[1] = 'X';
    EXPECT_EQ(L"101", wideText(converter->format(5)));
}

TEST(CNumericBaseConverterTest, DigitValueIsTheFirstIndexInTheAlphabet) {
    P<CNumericBaseConverter> hex = make<CNumericBaseConverter>(kHex);
    EXPECT_EQ(15, hex->getDigitValue('F'));
    EXPECT_EQ(0, hex->getDigitValue('0'));
    EXPECT_EQ(10, hex->getDigitValue('A'));
    EXPECT_EQ(1, make<CNumericBaseConverter>("abca")->getDigitValue('b'));
    // 'a' stands at indexes 0 and 3, and the first one counts.
    EXPECT_EQ(0, make<CNumericBaseConverter>("abca")->getDigitValue('a'));
}

TEST(CNumericBaseConverterTest, UnknownDigitNamesTheCharacterAndTheBase) {
    P<CNumericBaseConverter> hex = make<CNumericBaseConverter>(kHex);
    // Lookup is case-sensitive: the alphabet holds 'F' but not 'f'.
    std::wstring message = messageOf([&] { hex->getDigitValue('f'); });
    EXPECT_NE(std::wstring::npos, message.find(L"Character 'f' unsupported or not value of base '16'")) << message;
    EXPECT_NE(std::wstring::npos, message.find(L"unspecified method")) << message;
    // The terminator of the alphabet is no digit.
    EXPECT_THROW(hex->getDigitValue('\0'), kivo::CInvalidArgError);
}

TEST(CNumericBaseConverterTest, NonZeroValueWithFewerThanTwoDigitsIsRefused) {
    // Base 0 would divide by zero, base 1 would never finish.
    EXPECT_THROW(make<CNumericBaseConverter>("")->format(1), kivo::CInvalidArgError);
    EXPECT_THROW(make<CNumericBaseConverter>("7")->format(3), kivo::CInvalidArgError);
}
