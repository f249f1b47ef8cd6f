/*
 * Checks string objects from the buffer up: who owns the bytes, which encoding a string reports,
 * how null strings and slices behave, and what conversion yields. The expected lengths take
 * wchar_t as two bytes, as on Windows. The broadest test converts many well-formed and malformed
 * sources to four encodings and compares the result with convertedOneByOne, which reads code
 * points with CCharReader and encodes them singly. Its sources come from utf8Bytes and utf16Units,
 * which take explicit byte lengths so that broken sequences, zeros and wrong character counts
 * reach the string unchanged.
 */
#include "kivo/CString.h"

#include "kivo/CCPString.h"
#include "kivo/CCharReader.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1CharEncoding.h"
#include "kivo/CLatin1String.h"
#include "kivo/CStringSlice.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF16String.h"
#include "kivo/CUTF32CharEncoding.h"
#include "kivo/CUTF32String.h"
#include "kivo/CUTF8CharEncoding.h"
#include "kivo/CUTF8String.h"
#include "kivo/CWCharString.h"
#include "kivo/String.h"
#include "kivo/TNullString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <typeinfo>

using namespace kivo;

TEST(CStringTest, CopyModeOwnsATerminatedBuffer) {
    const wchar_t units[] = {'x', 'y', 'z', 'w'};
    // The array has no zero, and 'w' stands right behind the three units taken. A zero found after
    // them in the copy must therefore have been written by the copy itself.
    CString copy(units, 3, CString::kCopy);
    EXPECT_TRUE(copy.isTerminated());
    EXPECT_EQ(6, copy.getByteLength());
    EXPECT_EQ(3, copy.getLength());
    EXPECT_NE(static_cast<const void*>(units), copy.getData());
    const unsigned char* data = static_cast<const unsigned char*>(copy.getData());
    // Three units of two bytes fill bytes 0 to 5, so the terminator is the unit at bytes 6 and 7.
    EXPECT_EQ(0, data[6]);
    EXPECT_EQ(0, data[7]);
    EXPECT_TRUE(copy.equals(L"xyz"));
}

TEST(CStringTest, BorrowAndAdoptKeepTheCallersBuffer) {
    static const char text[] = "borrowed";
    // A length of -1 has the text measured up to its zero, which gives 8 here and a string that
    // counts as terminated.
    CString borrowed(text, -1, CString::kBorrow);
    EXPECT_EQ(static_cast<const void*>(text), borrowed.getData());
    EXPECT_TRUE(borrowed.isTerminated());
    EXPECT_EQ(8, borrowed.getLength());
    // The byte after the first three is 'r', not zero, so this borrowed string must report that it
    // is unterminated.
    CString part(text, 3, CString::kBorrow);
    EXPECT_FALSE(part.isTerminated());
    EXPECT_EQ(3, part.getLength());

    // Four bytes hold three letters and the zero. The zero is needed because adopt is given no
    // length.
    char* heap = new char[4];
    std::memcpy(heap, "own", 4);
    String adopted = String::adopt(heap);
    EXPECT_EQ(static_cast<const void*>(heap), adopted->getData());
    EXPECT_TRUE(adopted->equals("own"));
}

TEST(CStringTest, KindsCarryTheirEncoding) {
    const unsigned int utf32[] = {'a', 0};
    // Each row names the exact class as well as the encoding id, since fromUTF16 and fromWChar
    // share one id and differ only in class. Keeping a reference to a type_info is sound because
    // such objects last until the program ends.
    const struct {
        String string;
        uint32_t id;
        const std::type_info& kind;
    } cases[] = {
        {String("a"), ICharEncoding::kCodePageId, typeid(CCPString)},
        {String::fromLatin1("a"), ICharEncoding::kLatin1Id, typeid(CLatin1String)},
        {String::fromUTF8("a"), ICharEncoding::kUTF8Id, typeid(CUTF8String)},
        {String::fromUTF16(L"a"), ICharEncoding::kUTF16Id, typeid(CUTF16String)},
        {String::fromUTF32(utf32), ICharEncoding::kUTF32Id, typeid(CUTF32String)},
        {String::fromWChar(L"a"), ICharEncoding::kUTF16Id, typeid(CWCharString)},
    };
    for (const auto& c : cases) {
        // typeid of the dereferenced pointer gives the object's own class, so a class derived from
        // the expected one would fail here, where a dynamic_cast would let it pass.
        EXPECT_TRUE(typeid(*c.string) == c.kind) << c.kind.name();
        EXPECT_EQ(c.id, c.string->getEncodingId());
        EXPECT_TRUE(c.string->hasEncoding(c.id));
        EXPECT_EQ(c.id, c.string->getEncoding()->getId());
        EXPECT_EQ(1, c.string->getLength());
    }
    // Both UTF-16 kinds pass toWChar unchanged.
    String utf16 = String::fromUTF16(L"a");
    // Comparing pointers shows that the very same object comes back, not an equal copy.
    EXPECT_EQ(utf16.get(), String::toWChar(utf16).get());
}

TEST(CStringTest, NullStringsAreSingletonsOfTheirKind) {
    P<IString> utf8Null = TNullString<unsigned char, CUTF8String>::getInstance();
    EXPECT_EQ(utf8Null.get(), String(nullptr).get());
    // again is a bare pointer; utf8Null holds the object while the two are compared.
    IString* again = TNullString<unsigned char, CUTF8String>::getInstance().get();
    EXPECT_EQ(utf8Null.get(), again);
    IString* nulls[] = {
        TNullString<char, CLatin1String>::getInstance().get(),
        TNullString<unsigned char, CCPString>::getInstance().get(),
        TNullString<unsigned char, CUTF8String>::getInstance().get(),
        TNullString<unsigned char, CUTF16String>::getInstance().get(),
        TNullString<unsigned int, CUTF32String>::getInstance().get(),
        TNullString<wchar_t, CWCharString>::getInstance().get(),
    };
    for (IString* null : nulls) {
        EXPECT_TRUE(null->isNull());
        EXPECT_TRUE(null->isEmpty());
        EXPECT_EQ(0, null->getLength());
        EXPECT_TRUE(null->isTerminated());
        // Null strings of different encodings must still be equal by content, although they are
        // separate objects, as the last check of this test demands.
        EXPECT_TRUE(null->equals(*String()));
        EXPECT_EQ(0, null->compare(*String()));
    }
    EXPECT_NE(nullptr, dynamic_cast<CLatin1String*>(nulls[0]));
    EXPECT_NE(nulls[0], nulls[1]);
}

TEST(CStringTest, SliceBorrowsAndKeepsItsParentAlive) {
    // Declared outside the block so that it outlives the parent handle. The checks after the block
    // then read characters that nothing but the slice can be keeping alive.
    String slice;
    {
        String parent = String::fromLatin1("abc");
        slice = parent.subString(parent->getPosition(1), StringPosition::end());
        // Latin-1 takes one byte a character, so position 1 lies one byte into the parent's
        // buffer.
        EXPECT_EQ(static_cast<const unsigned char*>(parent->getData()) + 1, slice->getData());
    }
    EXPECT_EQ(2, slice->getByteLength());
    EXPECT_EQ(2, slice->getLength());
    // The slice reports no terminator even though it runs to the very end of its parent.
    EXPECT_FALSE(slice->isTerminated());
    EXPECT_TRUE(slice->equals("bc"));
    EXPECT_TRUE(typeid(*slice) == typeid(CStringSlice));
}

TEST(CStringTest, SliceOfASliceAndEmptySlices) {
    // The literal is split because a hex escape takes every hex digit that follows, and "bc" would
    // become part of \xDE00. The text has five units but four characters: a, U+1F600, b and c.
    String s(L"a\xD83D\xDE00" L"bc");
    // Indices count characters, not units. From 1 up to 3 are U+1F600 and b, which take three
    // units or six bytes.
    String middle = s.subString(1, 3);
    EXPECT_EQ(2, middle->getLength());
    EXPECT_EQ(6, middle->getByteLength());
    EXPECT_EQ(0x1F600u, middle->charAt(0));
    // The index is relative to the slice, whose character 1 is b; an end of -1 means up to the
    // end.
    String inner = middle.subString(1, -1);
    EXPECT_TRUE(inner->equals("b"));
    String empty = s.subString(2, 2);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(empty->isNull());
    // Even a slice over the whole text is an object of its own.
    EXPECT_NE(s.get(), s.subString(0, -1).get());
}

TEST(CStringTest, ConvertingLeavesOutWhatTheTargetCannotHold) {
    // 0xD800 is a surrogate value and cannot stand alone in UTF-16, so two characters in four
    // bytes are left.
    const unsigned int units[] = {0x41, 0xD800, 0x42};
    String utf32 = String::fromUTF32(units, 3);
    String wide = String::toWChar(utf32);
    EXPECT_EQ(2, wide->getLength());
    EXPECT_EQ(4, wide->getByteLength());
    EXPECT_STREQ(L"AB", static_cast<const wchar_t*>(wide->getData()));
    // UTF-8 writes surrogate values like any other value.
    EXPECT_EQ(3, String::toUTF8(utf32)->getLength());
}

namespace {

// What converting gives by the plain rule: every code point the reader yields,
// encoded one call at a time, those the target cannot hold left out.
std::string convertedOneByOne(const IString& source, const ICharEncoding& target, int& characters) {
    std::string bytes;
    characters = 0;
    CCharReader reader(source);
    uint32_t codePoint;
    while (reader.next(codePoint)) {
        unsigned char encoded[8];
        int size = target.encodeChar(codePoint, encoded, sizeof(encoded), 0);
        // A size of zero or less means that the target cannot hold the code point. It then adds
        // neither bytes nor a character: 0x41, 0xD800, 0x42 to UTF-16 counts 2.
        if (size > 0) {
            bytes.append(reinterpret_cast<const char*>(encoded), size);
            ++characters;
        }
    }
    return bytes;
}

// charCount is handed on as given, so a caller can claim a wrong count; -1 makes no claim.
String utf8Bytes(const char* bytes, int byteLength, int charCount = -1) {
    return String(P<IString>(CUTF8String::create(reinterpret_cast<const unsigned char*>(bytes),
                                                 byteLength, charCount, CString::kCopy)));
}

// The copy is needed because units is destroyed on return. An explicit byteLength can cut a unit
// in half: 5 bytes of three units leave one byte of the third.
String utf16Units(std::vector<unsigned short> units, int byteLength = -1) {
    if (byteLength == -1)
        byteLength = static_cast<int>(2 * units.size());
    return String(P<IString>(CUTF16String::create(reinterpret_cast<const unsigned char*>(units.data()),
                                                  byteLength, -1, CString::kCopy)));
}

} // namespace

TEST(CStringTest, ConvertingAnswersAsEncodingOneCharacterAtATime) {
    // Holds the ends of the surrogate range, the last code point, two values beyond it, and a zero
    // in the middle, which a conversion that stops at zeros would end on.
    const unsigned int utf32[] = {0x41, 0xD800, 0xDFFF, 0x10FFFF, 0x110000, 0xFFFFFFFF, 0, 0x1F600};
    String mixed = utf8Bytes("ab\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80" "cd", 13);
    String wide = utf16Units({'x', 0xD83D, 0xDE00, 'y', 0x00E9, 'z'});
    // The two "counted" rows claim 2 characters for a text of 5 and 5 for a text of 2, so a
    // converter that trusted the source's count would go wrong. The slices cut at character
    // borders: 2 to 5 of mixed are the characters of two, three and four bytes.
    const std::vector<std::pair<const char*, String>> sources = {
        {"empty UTF-8", utf8Bytes("", 0)},
        {"empty UTF-16", utf16Units({})},
        {"every UTF-8 length", mixed},
        {"stray continuation and bad lead bytes", utf8Bytes("a\x80\xBF" "b\xF8\xFF" "c", 7)},
        {"truncated sequences", utf8Bytes("\xE2\x82" "a\xF0\x9F\x98", 6)},
        {"overlong forms", utf8Bytes("\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF" "a", 10)},
        {"UTF-8 surrogate values", utf8Bytes("\xED\xA0\x80" "a\xED\xBF\xBF", 7)},
        {"UTF-8 above U+10FFFF", utf8Bytes("\xF4\x8F\xBF\xBF\xF4\x90\x80\x80" "a", 9)},
        {"UTF-8 counted short", utf8Bytes("abc\xC3\xA9" "d", 6, 2)},
        {"UTF-8 counted long", utf8Bytes("ab", 2, 5)},
        {"lone and reversed surrogates",
         utf16Units({0xD800, 'a', 0xDC00, 0xDE00, 0xD83D, 'b', 0xD83D, 0xDE00, 0xDBFF})},
        {"odd UTF-16 byte length", utf16Units({'a', 'b', 'c'}, 5)},
        {"UTF-32 values no target holds", String::fromUTF32(utf32, 8)},
        {"Latin-1", String::fromLatin1("caf\xE9 \xFF\x80")},
        {"UTF-8 slice", mixed.subString(2, 5)},
        {"UTF-16 slice", wide.subString(1, 4)},
        {"empty slice", wide.subString(3, 3)},
    };
    const std::vector<std::pair<const char*, P<ICharEncoding>>> targets = {
        {"UTF-16", P<ICharEncoding>(getGlobalInstance<CUTF16CharEncoding>())},
        {"UTF-8", P<ICharEncoding>(getGlobalInstance<CUTF8CharEncoding>())},
        {"UTF-32", P<ICharEncoding>(getGlobalInstance<CUTF32CharEncoding>())},
        {"Latin-1", P<ICharEncoding>(getGlobalInstance<CLatin1CharEncoding>())},
    };
    for (const auto& source : sources) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(source.first) + " to " + target.first);
            int characters = 0;
            std::string expected = convertedOneByOne(*source.second, *target.second, characters);
            CString converted(*source.second, target.second.get());
            const char* data = static_cast<const char*>(converted.getData());
            // Built with an explicit length, so zeros inside the converted text are compared too.
            EXPECT_EQ(expected, std::string(data, converted.getByteLength()));
            EXPECT_EQ(characters, converted.getLength());
            EXPECT_TRUE(converted.isTerminated());
            // The terminator is as wide as a zero in the target: one byte for UTF-8 and Latin-1,
            // two for UTF-16, four for UTF-32.
            EXPECT_EQ(std::string(target.second->getEncodedSize(0), '\0'),
                      std::string(data + converted.getByteLength(), target.second->getEncodedSize(0)));
        }
    }
}

TEST(CStringTest, ConversionRoundTripsBeyondTheBasicPlane) {
    // One code point for each UTF-8 length and the last one there is. fromUTF32 gets no length
    // here, so the closing 0 marks the end.
    const unsigned int units[] = {0x24, 0xA2, 0x20AC, 0x10348, 0x10FFFF, 0};
    String original = String::fromUTF32(units);
    String utf8 = String::toUTF8(original);
    EXPECT_EQ(1 + 2 + 3 + 4 + 4, utf8->getByteLength());
    String wide = String::toWChar(utf8);
    EXPECT_EQ(2 + 2 + 2 + 4 + 4, wide->getByteLength());
    EXPECT_EQ(5, wide->getLength());
    EXPECT_TRUE(wide->equals(*original));
    EXPECT_TRUE(utf8->equals(*original));
    // Strings that are equal across encodings must hash alike, or a lookup by hash would miss
    // them.
    EXPECT_EQ(original->hashCode(), wide->hashCode());
}

TEST(CStringTest, AsUTF8KeepsAnUnterminatedUTF8Slice) {
    String slice = String::fromUTF8("abc").subString(0, 2);
    // asUTF8 accepts the slice as it is because its bytes are UTF-8 already, while toUTF8 below
    // has to make a new string to give it a terminator.
    EXPECT_EQ(slice.get(), String::asUTF8(slice).get());
    String terminated = String::toUTF8(slice);
    EXPECT_NE(slice.get(), terminated.get());
    EXPECT_TRUE(terminated->isTerminated());
    EXPECT_STREQ("ab", static_cast<const char*>(terminated->getData()));
    String latin1 = String::fromLatin1("\xE9");
    EXPECT_STREQ("\xC3\xA9", static_cast<const char*>(String::asUTF8(latin1)->getData()));
}
