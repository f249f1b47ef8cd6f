#include "kivo/String.h"

#include "kivo/CCPString.h"
#include "kivo/CLatin1String.h"
#include "kivo/CUTF16String.h"
#include "kivo/CUTF32String.h"
#include "kivo/CUTF8String.h"
#include "kivo/CWCharString.h"
#include "kivo/ICharEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

using kivo::ICharEncoding;
using kivo::String;

namespace {

const wchar_t* wide(const String& s) {
    return static_cast<const wchar_t*>(s->getData());
}

} // namespace

TEST(StringTest, DefaultIsEmptyAndNotNull) {
    String s;
    EXPECT_TRUE(s->isEmpty());
    EXPECT_FALSE(s->isNull());
    EXPECT_TRUE(s->isTerminated());
    EXPECT_TRUE(s->hasEncoding(ICharEncoding::kUTF8Id));
    EXPECT_EQ(String().get(), s.get());
}

TEST(StringTest, NullptrIsEmptyNullAndEqualToEmpty) {
    String null(nullptr);
    EXPECT_TRUE(null->isNull());
    EXPECT_TRUE(null->isEmpty());
    EXPECT_EQ(0, null->getLength());
    EXPECT_TRUE(null->hasEncoding(ICharEncoding::kUTF8Id));
    EXPECT_TRUE(null->equals(*String()));
    EXPECT_FALSE(null != String());
}

TEST(StringTest, NullPointersGiveTheNullStringOfTheirKind) {
    struct Case {
        String string;
        uint32_t encoding;
    };
    const Case cases[] = {
        {String(static_cast<const char*>(nullptr)), ICharEncoding::kUTF8Id},
        {String(static_cast<const wchar_t*>(nullptr)), ICharEncoding::kUTF16Id},
        {String(kivo::P<kivo::IString>()), ICharEncoding::kUTF8Id},
        {String::fromCodePage(nullptr, 5), ICharEncoding::kCodePageId},
        {String::fromLatin1(nullptr), ICharEncoding::kLatin1Id},
        {String::fromUTF8(static_cast<const unsigned char*>(nullptr)), ICharEncoding::kUTF8Id},
        {String::fromUTF16(nullptr), ICharEncoding::kUTF16Id},
        {String::fromUTF32(nullptr), ICharEncoding::kUTF32Id},
        {String::fromWChar(nullptr), ICharEncoding::kUTF16Id},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.string->isNull());
        EXPECT_TRUE(c.string->isEmpty());
        EXPECT_EQ(c.encoding, c.string->getEncodingId());
    }
    EXPECT_NE(nullptr, dynamic_cast<kivo::CWCharString*>(String::fromWChar(nullptr).get()));
    EXPECT_NE(nullptr, dynamic_cast<kivo::CCPString*>(String::fromCodePage(nullptr).get()));
}

TEST(StringTest, LiteralsAreWrappedWithoutCopying) {
    static const char narrow[] = "hello";
    static const wchar_t wideText[] = L"hello";
    String a(narrow);
    String w(wideText);
    EXPECT_EQ(static_cast<const void*>(narrow), a->getData());
    EXPECT_EQ(static_cast<const void*>(wideText), w->getData());
    EXPECT_TRUE(a->hasEncoding(ICharEncoding::kCodePageId));
    EXPECT_NE(nullptr, dynamic_cast<kivo::CCPString*>(a.get()));
    EXPECT_NE(nullptr, dynamic_cast<kivo::CWCharString*>(w.get()));
    EXPECT_TRUE(a->isTerminated());
    EXPECT_EQ(5, a->getLength());
    EXPECT_EQ(10, w->getByteLength());
}

TEST(StringTest, FactoriesCopy) {
    char buffer[] = "abc";
    String s = String::fromCodePage(buffer);
    buffer[0] = 'x';
    EXPECT_TRUE(s->equals("abc"));
    EXPECT_NE(static_cast<const void*>(buffer), s->getData());
}

TEST(StringTest, ToWCharOfTerminatedWideStringIsTheSameObject) {
    String w(L"text");
    EXPECT_EQ(w.get(), String::toWChar(w).get());
    String slice = w.subString(1, 3);
    String copy = String::toWChar(slice);
    EXPECT_NE(slice.get(), copy.get());
    EXPECT_TRUE(copy->isTerminated());
    EXPECT_STREQ(L"ex", wide(copy));
}

TEST(StringTest, ToUTF8OfANullCodePageStringStaysNull) {
    String s = String::toUTF8(String::fromCodePage(nullptr));
    EXPECT_TRUE(s->isNull());
    EXPECT_TRUE(s->hasEncoding(ICharEncoding::kUTF8Id));
}

TEST(StringTest, ToLatin1WritesQuestionMarkForWiderCharacters) {
    String s = String::toLatin1(String(L"a\u20AC"));
    EXPECT_STREQ("a?", static_cast<const char*>(s->getData()));
}

TEST(StringTest, ToUTF8LeavesOutValuesAboveUnicode) {
    const unsigned int units[] = {0x41, 0x110000, 0x1F600, 0};
    String s = String::toUTF8(String::fromUTF32(units));
    EXPECT_EQ(2, s->getLength());
    EXPECT_STREQ("A\xF0\x9F\x98\x80", static_cast<const char*>(s->getData()));
}

TEST(StringTest, ToWCharEncodesSupplementaryCharactersAsPairs) {
    String s = String::toWChar(String::fromUTF8("x\xF0\x9F\x98\x80"));
    EXPECT_EQ(2, s->getLength());
    EXPECT_STREQ(L"x\xD83D\xDE00", wide(s));
}

TEST(StringTest, BorrowOfPartOfABufferIsNotTerminated) {
    static const wchar_t buffer[] = L"abcdef";
    String s = String::borrow(buffer, 3);
    EXPECT_EQ(3, s->getLength());
    EXPECT_FALSE(s->isTerminated());
    EXPECT_EQ(static_cast<const void*>(buffer), s->getData());
    String copy = String::toWChar(s);
    EXPECT_NE(s.get(), copy.get());
    EXPECT_STREQ(L"abc", wide(copy));
}

TEST(StringTest, BorrowCountsASurrogatePairAsOneCharacter) {
    static const wchar_t buffer[] = L"\xD83D\xDE00z";
    String s = String::borrow(buffer, 3);
    EXPECT_EQ(2, s->getLength());
}

TEST(StringTest, WideFromUTF8EndsAtTheFirstZero) {
    const unsigned char bytes[] = {0x61, 0x62, 0x00, 0x63};
    String s = String::wideFromUTF8(bytes, 4);
    EXPECT_EQ(2, s->getLength());
    EXPECT_NE(nullptr, dynamic_cast<kivo::CWCharString*>(s.get()));
    EXPECT_STREQ(L"ab", wide(s));
}

TEST(StringTest, ConcatenationLeavesOperandsUnchanged) {
    String a("ab");
    String b(L"cd");
    String c = a + b;
    EXPECT_TRUE(c->equals("abcd"));
    EXPECT_TRUE(a->equals("ab"));
    EXPECT_TRUE(b->equals("cd"));
    EXPECT_TRUE(("x" + a)->equals("xab"));
    EXPECT_TRUE((L"y" + a + L"z")->equals("yabz"));
    kivo::IString* before = a.get();
    a += "!";
    EXPECT_NE(before, a.get());
    EXPECT_TRUE(a->equals("ab!"));
}

TEST(StringTest, ReplaceReplacesEveryOccurrence) {
    String message("Cannot open %FILE% (%FILE%)");
    String result = message.replace("%FILE%", "a.txt");
    EXPECT_TRUE(result->equals("Cannot open a.txt (a.txt)"));
    EXPECT_TRUE(String("aaaaa").replace("aa", "b")->equals("bba"));
    EXPECT_TRUE(String("aa").replace("a", "aa")->equals("aaaa"));
    EXPECT_EQ(message.get(), message.replace(L"%NONE%", L"x").get());
}

TEST(StringTest, HashCodeIsTheSameInEveryEncoding) {
    const unsigned int utf32[] = {'a', 'b', 'c', 0};
    const String texts[] = {String("abc"), String(L"abc"), String::fromLatin1("abc"),
                            String::fromUTF8("abc"), String::fromUTF16(L"abc"),
                            String::fromUTF32(utf32)};
    for (const String& s : texts)
        EXPECT_EQ(6959, s->hashCode());
    EXPECT_EQ(0, String()->hashCode());
    EXPECT_EQ(0, String(nullptr)->hashCode());
    EXPECT_EQ(97, String("a")->hashCode());
}
