/*
 * Checks the String handle together with the reference-counted objects behind it: creation from
 * null, literals and buffers, conversion between encodings, joining, replacing, hashing and
 * trimming. Many cases compare get() or getData() addresses as well as text, because whether a
 * call shares, wraps or copies is part of what callers rely on. Equality is by character, so
 * operands are often mixed encodings on purpose. The wide cases count two bytes per wchar_t. One
 * case empties the global registry, after which the shared strings are new objects for whatever
 * runs next.
 */
#include "kivo/String.h"

#include "kivo/CCPString.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1String.h"
#include "kivo/CUTF16String.h"
#include "kivo/CUTF32String.h"
#include "kivo/CUTF8String.h"
#include "kivo/CWCharString.h"
#include "kivo/ICharEncoding.h"

#include "kivo/CGuardedPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using kivo::ICharEncoding;
using kivo::String;

namespace {

// The cast checks nothing, so the string must hold wide units, and must be terminated too if the
// result is read as a C string. The pointer is good only while some handle keeps the string alive.
const wchar_t* wide(const String& s) {
    return static_cast<const wchar_t*>(s->getData());
}

} // namespace

// Two default handles give the same pointer, so default construction hands out one shared object
// instead of allocating.
TEST(StringTest, DefaultIsEmptyAndNotNull) {
    String s;
    EXPECT_TRUE(s->isEmpty());
    EXPECT_FALSE(s->isNull());
    EXPECT_TRUE(s->isTerminated());
    EXPECT_TRUE(s->hasEncoding(ICharEncoding::kUTF8Id));
    EXPECT_EQ(String().get(), s.get());
}

// Null and empty are equal in every comparison made here; isNull is what tells them apart.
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
    // A null source still yields an object with the encoding its creator stands for, so it can be
    // dereferenced without a check. The code page row also passes a length of 5, which must not
    // cause five bytes to be read from null.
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
    // fromUTF16 and fromWChar both report kUTF16Id, so the encoding id cannot show which class was
    // built; the casts can.
    EXPECT_NE(nullptr, dynamic_cast<kivo::CWCharString*>(String::fromWChar(nullptr).get()));
    EXPECT_NE(nullptr, dynamic_cast<kivo::CCPString*>(String::fromCodePage(nullptr).get()));
}

// The string keeps the caller's pointer, so the array has to outlive every handle to it; static
// storage ensures that here. The 10 bytes are five units of two, without the terminator.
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

// Unlike the constructors, the factory takes its own copy: overwriting the buffer afterwards must
// not show in the string.
TEST(StringTest, FactoriesCopy) {
    char buffer[] = "abc";
    String s = String::fromCodePage(buffer);
    buffer[0] = 'x';
    EXPECT_TRUE(s->equals("abc"));
    EXPECT_NE(static_cast<const void*>(buffer), s->getData());
}

// A conversion that has nothing to do returns its argument. The slice runs from character 1 up to
// but not including 3, giving "ex"; in the parent a 't' follows it and not a zero, so toWChar has
// to copy to supply the terminator.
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

// U+20AC lies above 0xFF, the highest Latin-1 value, and is stored as one '?' so the character
// count stays 2.
TEST(StringTest, ToLatin1WritesQuestionMarkForWiderCharacters) {
    String s = String::toLatin1(String(L"a\u20AC"));
    EXPECT_STREQ("a?", static_cast<const char*>(s->getData()));
}

// 0x110000 is one past the last code point, 0x10FFFF, and is dropped with no substitute. That
// leaves 'A' and U+1F600, which takes the four bytes F0 9F 98 80.
TEST(StringTest, ToUTF8LeavesOutValuesAboveUnicode) {
    const unsigned int units[] = {0x41, 0x110000, 0x1F600, 0};
    String s = String::toUTF8(String::fromUTF32(units));
    EXPECT_EQ(2, s->getLength());
    EXPECT_STREQ("A\xF0\x9F\x98\x80", static_cast<const char*>(s->getData()));
}

// U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
// give 0xDE00. The string has three units but two characters.
TEST(StringTest, ToWCharEncodesSupplementaryCharactersAsPairs) {
    String s = String::toWChar(String::fromUTF8("x\xF0\x9F\x98\x80"));
    EXPECT_EQ(2, s->getLength());
    EXPECT_STREQ(L"x\xD83D\xDE00", wide(s));
}

// The third unit is followed by 'd' and not by zero, so the borrowed text may only be read by its
// length. Converting it with toWChar makes a terminated copy.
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

// The length passed in counts units while getLength counts characters: three units become two.
TEST(StringTest, BorrowCountsASurrogatePairAsOneCharacter) {
    static const wchar_t buffer[] = L"\xD83D\xDE00z";
    String s = String::borrow(buffer, 3);
    EXPECT_EQ(2, s->getLength());
}

// The given length is only an upper limit: of four bytes, the zero at index 2 ends the text, and
// the 0x63 behind it is ignored.
TEST(StringTest, WideFromUTF8EndsAtTheFirstZero) {
    const unsigned char bytes[] = {0x61, 0x62, 0x00, 0x63};
    String s = String::wideFromUTF8(bytes, 4);
    EXPECT_EQ(2, s->getLength());
    EXPECT_NE(nullptr, dynamic_cast<kivo::CWCharString*>(s.get()));
    EXPECT_STREQ(L"ab", wide(s));
}

// Appending with += places a new object in the handle and does not edit the old one, so other
// handles to the same object would not see the change.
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

// Matches are taken from the left without overlap: "aaaaa" splits into "aa", "aa" and "a", giving
// "bba". Inserted text is not searched again, otherwise replacing "a" by "aa" would never finish.
// With no match the same object comes back.
TEST(StringTest, ReplaceReplacesEveryOccurrence) {
    String message("Cannot open %FILE% (%FILE%)");
    String result = message.replace("%FILE%", "a.txt");
    EXPECT_TRUE(result->equals("Cannot open a.txt (a.txt)"));
    EXPECT_TRUE(String("aaaaa").replace("aa", "b")->equals("bba"));
    EXPECT_TRUE(String("aa").replace("a", "aa")->equals("aaaa"));
    EXPECT_EQ(message.get(), message.replace(L"%NONE%", L"x").get());
}

// Strings that compare equal across encodings must hash alike, so the hash has to be built from
// characters and not from stored bytes. Null and empty both hash to 0, in line with their being
// equal, and a single character hashes to its own code, 97 for 'a'.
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

// The bytes C3 A9 decode to U+00E9, the same character as the single wide unit. A prefix is tried
// on both sides so that neither operand running out first can pass for equality.
TEST(StringTest, NotEqualComparesCharactersAcrossEncodings) {
    EXPECT_FALSE(String("abc") != String(L"abc"));
    EXPECT_FALSE(String::fromUTF8("\xC3\xA9") != String(L"\xE9"));
    EXPECT_TRUE(String("abc") != String("abd"));
    EXPECT_TRUE(String("ab") != String("abc"));
    EXPECT_TRUE(String("abc") != String("ab"));
}

// The result keeps the left operand's encoding where it can. UTF-16 holds U+1F600 as a pair, but a
// lone 0xD800 is no character there, so that text moves to UTF-8, which keeps the value readable
// through charAt. Latin-1 is the exception: it stays as it is and stores '?'. The code page string
// moves to UTF-8 and loses nothing.
TEST(StringTest, AppendSwitchesToUTF8WhenTheEncodingCannotHoldTheText) {
    String wide = String(L"a") + String::fromUTF8("\xF0\x9F\x98\x80");
    EXPECT_TRUE(wide->hasEncoding(ICharEncoding::kUTF16Id));
    EXPECT_EQ(2, wide->getLength());

    const unsigned int surrogate[] = {0xD800, 0};
    String switched = String(L"a") + String::fromUTF32(surrogate);
    EXPECT_TRUE(switched->hasEncoding(ICharEncoding::kUTF8Id));
    EXPECT_EQ(2, switched->getLength());
    EXPECT_EQ(0xD800u, switched->charAt(1));

    String latin1 = String::fromLatin1("a") + L"\x20AC";
    EXPECT_TRUE(latin1->hasEncoding(ICharEncoding::kLatin1Id));
    EXPECT_STREQ("a?", static_cast<const char*>(latin1->getData()));

    String codePage = String("a") + String::fromUTF8("\xF0\x9F\x98\x80");
    EXPECT_TRUE(codePage->hasEncoding(ICharEncoding::kUTF8Id));
    EXPECT_TRUE(codePage->equals(*String::fromUTF8("a\xF0\x9F\x98\x80")));
}

// Appending an empty text still allocates, so equal text must not be taken for the same object.
// Replace differs: on the shared null string it returns that very object, and the string stays
// null.
TEST(StringTest, AppendOfNothingMakesANewString) {
    String s("abc");
    String same = s + "";
    EXPECT_NE(s.get(), same.get());
    EXPECT_FALSE(s != same);
    String fromNull = String(nullptr) + "x";
    EXPECT_FALSE(fromNull->isNull());
    EXPECT_TRUE(fromNull->equals("x"));
    EXPECT_EQ(String(nullptr).get(), String(nullptr).replace("a", "b").get());
}

// The second argument counts characters to remove: 0 inserts, -1 removes up to the end. Taking 3
// from position 1 of "hello" removes "ell" and gives "hao". In the wide string a count of 1
// removes both units of the pair.
TEST(StringTest, ReplaceRangeInsertsCutsAndAppends) {
    String s("hello");
    EXPECT_TRUE(s.replaceRange(s->getPosition(1), 0, L"XY")->equals("hXYello"));
    EXPECT_TRUE(s.replaceRange(s->getPosition(2), -1, L"!")->equals("he!"));
    EXPECT_TRUE(s.replaceRange(s->getPosition(5), 0, String(L"!"))->equals("hello!"));
    EXPECT_TRUE(s.replaceRange(s->getPosition(1), 3, String("a"))->equals("hao"));
    String wide(L"a\xD83D\xDE00z");
    String replaced = wide.replaceRange(wide->getPosition(1), 1, L"b");
    EXPECT_TRUE(replaced->equals("abz"));
    EXPECT_EQ(3, replaced->getLength());
}

// The bytes 0x80 and 0xFF form no UTF-8 character, yet they are copied through because they lie
// outside the matches. They count as bytes but not as characters, hence 5 and 3. Comparing 6 bytes
// takes in the terminator.
TEST(StringTest, ReplaceKeepsUndecodableBytesOutsideTheMatches) {
    String s = String::fromUTF8("ab\x80xab\xFF");
    String replaced = s.replace(L"ab", L"c");
    const unsigned char expected[] = {'c', 0x80, 'x', 'c', 0xFF, 0};
    EXPECT_EQ(5, replaced->getByteLength());
    EXPECT_EQ(0, std::memcmp(expected, replaced->getData(), 6));
    EXPECT_EQ(3, replaced->getLength());
}

// An empty search text would match at every position, so it counts as no match and returns the
// same object. An empty replacement is valid and deletes the match.
TEST(StringTest, ReplaceWithAnEmptySearchTextChangesNothing) {
    String s("abc");
    EXPECT_EQ(s.get(), s.replace("", "x").get());
    EXPECT_TRUE(s.replace("b", "")->equals("ac"));
}

TEST(StringTest, TrimCutsTheGivenCharactersAtTheEnds) {
    String s("  ab c  ");
    EXPECT_TRUE(s.trim(' ')->equals("ab c"));
    EXPECT_TRUE(s->trimStart(' ')->equals("ab c  "));
    EXPECT_TRUE(s->trimEnd(' ')->equals("  ab c"));
    // A count of -1 asks for the list to be measured up to its zero. The trim writes the measured
    // 2 back, so the list must be a modifiable object.
    kivo::TCharList<wchar_t> blanks{L" \t", -1};
    EXPECT_TRUE(String(L"\t  a \t b\t ").trimList(blanks)->equals("a \t b"));
    EXPECT_EQ(2, blanks.count);
    String wide(L"\xD83D\xDE00x\xD83D\xDE00");
    EXPECT_TRUE(wide.trim(0x1F600)->equals("x"));
}

// When nothing is left the result is an empty Latin-1 string whatever the source encoding was, and
// a null source gives an empty string that is not null.
TEST(StringTest, TrimToNothingGivesTheEmptyLatin1String) {
    const String texts[] = {String(L"    "), String(), String(nullptr), String("  ")};
    for (const String& s : texts) {
        String trimmed = s.trim(' ');
        EXPECT_TRUE(trimmed->isEmpty());
        EXPECT_FALSE(trimmed->isNull());
        EXPECT_TRUE(trimmed->hasEncoding(ICharEncoding::kLatin1Id));
    }
    String cut = String(L"  ")->trimEnd(' ');
    EXPECT_TRUE(cut->hasEncoding(ICharEncoding::kLatin1Id));
}

// Even a full-length slice reports itself as not terminated, so it has to be converted before it
// is used as a C string.
TEST(StringTest, TrimThatCutsNothingIsStillANewSlice) {
    String s("abc");
    String trimmed = s.trim(' ');
    EXPECT_NE(s.get(), trimmed.get());
    EXPECT_FALSE(s != trimmed);
    EXPECT_FALSE(trimmed->isTerminated());
}

// Cleanup lets go of the registry's own references only; objects still held by handles live on.
// Because the old strings are alive while the new ones are built, their addresses cannot have been
// reused, which makes the pointer comparisons below reliable.
TEST(StringTest, HandlesOutliveARegistryCleanup) {
    String empty;
    String null(nullptr);
    String text(L"kept");
    kivo::CGlobalObjFactory::getFactory().cleanup();
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(empty->isNull());
    EXPECT_TRUE(null->isNull());
    EXPECT_TRUE(text->equals("kept"));
    EXPECT_TRUE(String::toUTF8(text)->equals(L"kept"));
    // A later request builds the shared strings afresh.
    EXPECT_NE(empty.get(), String().get());
    EXPECT_NE(null.get(), String(nullptr).get());
    EXPECT_FALSE(String() != empty);
}

// A last odd byte of UTF-16 is part of no unit: it is left out, the units
// before it are the text, and nothing beyond the bytes given is read (they
// end where readable memory does).
TEST(StringTest, UTF16OfAnOddByteCountLeavesOutTheLastByte) {
    // Large enough for the longest case, 65535 bytes.
    kivo::test::CGuardedPage page(70000);
    ASSERT_TRUE(page.isReady());
    std::vector<size_t> counts;
    for (size_t n = 1; n < 64; n += 2)
        counts.push_back(n);
    for (size_t n : {4095, 4097, 65535})
        counts.push_back(n);
    for (size_t n : counts) {
        SCOPED_TRACE(n);
        std::vector<unsigned char> bytes;
        std::wstring units;
        for (size_t i = 0; i < n / 2; ++i) {
            // Every seventh unit is U+20AC, whose high byte is not zero, so lost or swapped bytes
            // would change the text. The low byte is stored first.
            const wchar_t unit = i % 7 == 6 ? L'\u20ac' : static_cast<wchar_t>(L'a' + i % 26);
            units += unit;
            bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
            bytes.push_back(static_cast<unsigned char>(unit >> 8));
        }
        // This is the odd byte. 0x41 is the low byte of no expected unit, so it would stand out if
        // it were read as text.
        bytes.push_back(0x41);
        const unsigned char* at = page.place(bytes);
        const int length = static_cast<int>(n);

        String narrow = String::fromUTF16(at, length);
        // With 7 bytes, 6 are kept and give 3 characters; with 1 byte the text is empty. No unit
        // is a surrogate, so units and characters agree in number.
        EXPECT_EQ(narrow->getByteLength(), length - 1);
        EXPECT_EQ(narrow->getLength(), length / 2);
        // The terminated units that toWChar promises, measured as a host would.
        EXPECT_EQ(std::wstring(wide(String::toWChar(narrow))), units);
        // The copy is measured by its own byte length here, so a surplus unit at the end would be
        // seen.
        String copied = String::wideFromUTF16(at, length);
        EXPECT_EQ(std::wstring(wide(copied), static_cast<size_t>(copied->getByteLength() / 2)), units);
    }
}
