/*
 * Checks the conversion of a String to a NUL-terminated wide text, from sources in several
 * encodings. Each text obtained is given back through freeWideString: take does so after copying
 * it, and tests that look at single units do it themselves.
 */
#include "kivo/WideString.h"

#include "kivo/String.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo;

namespace {

// The copy comes first because the pointer must not be read once freed. The text must not be null,
// since std::wstring reads up to its NUL.
std::wstring take(wchar_t* text) {
    std::wstring copy = text;
    freeWideString(text);
    return copy;
}

} // namespace

TEST(WideStringTest, KeepsBothUnitsOfSurrogatePairs) {
    // U+1D11E MUSICAL SYMBOL G CLEF in UTF-32 and in UTF-8.
    const unsigned int utf32[] = {'a', 0x1D11E, 'b', 0};
    const unsigned char utf8[] = {'a', 0xF0, 0x9D, 0x84, 0x9E, 'b', 0};
    // 0x1D11E less 0x10000 is 0xD11E: its upper bits, 0x34, give 0xD834 and its lower ten, 0x11E,
    // give 0xDD1E.
    const std::wstring expected = {L'a', wchar_t(0xD834), wchar_t(0xDD1E), L'b'};
    EXPECT_EQ(take(newWideString(String::fromUTF32(utf32))), expected);
    EXPECT_EQ(take(newWideString(String::fromUTF8(utf8))), expected);
    EXPECT_EQ(take(newWideString(String::fromWChar(expected.c_str()))), expected);
}

TEST(WideStringTest, EndsAtTheFirstNul) {
    const wchar_t units[] = {L'a', L'b', 0, L'c'};
    // The length of 4 counts the NUL, so 'c' reaches fromWChar but lies behind the end of the
    // text.
    wchar_t* text = newWideString(String::fromWChar(units, 4));
    EXPECT_EQ(text[0], L'a');
    EXPECT_EQ(text[1], L'b');
    EXPECT_EQ(text[2], 0);
    freeWideString(text);
}

TEST(WideStringTest, EmptyAndNullStringsGiveAnEmptyText) {
    for (const String& source : {String(), String(nullptr), String::fromWChar(nullptr), String("")}) {
        wchar_t* text = newWideString(source);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text[0], 0);
        freeWideString(text);
    }
}

TEST(WideStringTest, ConvertsTextOfEveryEncoding) {
    EXPECT_EQ(take(newWideString(String::fromLatin1("Gr\xFC\xDF"))), L"Gr\u00FC\u00DF");
    EXPECT_EQ(take(newWideString(String::fromUTF8("Gr\xC3\xBC\xC3\x9F"))), L"Gr\u00FC\u00DF");
}

TEST(WideStringTest, FreeingNullIsHarmless) {
    freeWideString(nullptr);
}
