/*
 * Reads strings, wide text and character lists through a CCharReader and compares the code points
 * and positions it delivers with known ones. The longer cases share a forty-character UTF-8
 * string, enough to make the reader refill its buffer, and seek out of and into buffered text. The
 * rest cover the end position and the counts, which a reader may have to learn from the text.
 */
#include "kivo/CCharReader.h"

#include "kivo/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kivo::CCharReader;
using kivo::String;
using kivo::StringPosition;
using kivo::TCharList;

namespace {

// Forty characters whose code points are their indexes plus 'A', half of them
// two bytes long in UTF-8 so that byte offsets and indexes differ.
String fortyCharacters() {
    std::wstring text;
    // Even indexes stay in ASCII and odd ones run from 0x101 to 0x127; character 3 therefore
    // starts at byte 4, after 1 + 2 + 1 bytes.
    for (int i = 0; i < 40; ++i)
        text += static_cast<wchar_t>(i % 2 ? 0x100 + i : 'A' + i);
    return String::toUTF8(String::fromWChar(text.c_str()));
}

uint32_t expectedAt(int i) {
    return i % 2 ? 0x100 + i : 'A' + i;
}

} // namespace

TEST(CharReaderTest, ReadsSixteenAtATime) {
    String s = fortyCharacters();
    CCharReader reader(*s);
    uint32_t codePoint;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(reader.next(codePoint));
        EXPECT_EQ(expectedAt(i), codePoint);
        // The position belongs to the character just returned, so the first read reports index 0.
        StringPosition position = reader.getPosition();
        EXPECT_EQ(i, position.charIndex);
        EXPECT_EQ(s->getPosition(i).byteOffset, position.byteOffset);
    }
    EXPECT_FALSE(reader.next(codePoint));
    EXPECT_EQ(StringPosition::end(), reader.getPosition());
}

TEST(CharReaderTest, SeekingBackAfterTheLastRefillDecodesAgain) {
    String s = fortyCharacters();
    CCharReader reader(*s);
    uint32_t codePoint;
    while (reader.next(codePoint)) {
    }
    // The last refill held characters 32 to 39, so 20 has to be decoded anew.
    reader.seek(s->getPosition(20));
    for (int i = 20; i < 40; ++i) {
        ASSERT_TRUE(reader.next(codePoint));
        EXPECT_EQ(expectedAt(i), codePoint);
    }
    EXPECT_FALSE(reader.next(codePoint));
}

TEST(CharReaderTest, SeekingInsideABackwardBufferContinuesAtThatCharacter) {
    String s = fortyCharacters();
    CCharReader reader(*s);
    reader.setForward(false);
    reader.seek(s->getPosition(24));
    uint32_t codePoint;
    ASSERT_TRUE(reader.next(codePoint));
    EXPECT_EQ(expectedAt(23), codePoint);  // the buffer now holds 23 down to 8
    // Character 20 is already buffered and is returned itself, whereas the seek to 24 on an empty
    // buffer began with 23.
    reader.seek(s->getPosition(20));
    ASSERT_TRUE(reader.next(codePoint));
    EXPECT_EQ(expectedAt(20), codePoint);
    EXPECT_EQ(20, reader.getPosition().charIndex);
    ASSERT_TRUE(reader.next(codePoint));
    EXPECT_EQ(expectedAt(19), codePoint);
}

TEST(CharReaderTest, BackwardReadingFromTheEnd) {
    String s = String::fromUTF8("a\xC3\xA9z");
    CCharReader reader(*s);
    reader.setForward(false);
    reader.seek(StringPosition::end());
    uint32_t codePoint;
    std::vector<uint32_t> read;
    std::vector<int> offsets;
    while (reader.next(codePoint)) {
        read.push_back(codePoint);
        offsets.push_back(reader.getPosition().byteOffset);
    }
    EXPECT_EQ((std::vector<uint32_t>{'z', 0xE9, 'a'}), read);
    // The offsets are where characters start: the two-byte one occupies bytes 1 and 2.
    EXPECT_EQ((std::vector<int>{3, 1, 0}), offsets);
}

TEST(CharReaderTest, AvailableCharactersFromTheOrigin) {
    String s("hello");
    CCharReader fromTwo(*s, s->getPosition(2));
    EXPECT_EQ(3, fromTwo.getAvailable());
    CCharReader wide(L"\xD83D\xDE00xy");
    // Two surrogates plus xy are four units but three characters; nothing has counted them yet,
    // hence -1.
    EXPECT_EQ(-1, wide.getKnownTotal());
    EXPECT_EQ(3, wide.getAvailable());
    CCharReader atEnd(*s, StringPosition::end());
    EXPECT_EQ(0, atEnd.getAvailable());
    uint32_t codePoint;
    EXPECT_FALSE(atEnd.next(codePoint));
}

TEST(CharReaderTest, ReachingTheEndOfAWideTextLearnsItsCount) {
    // The literal is split so that b is not read as another hex digit of the escape.
    CCharReader reader(L"a\xD83D\xDE00" L"b");
    uint32_t codePoint;
    while (reader.next(codePoint)) {
    }
    EXPECT_EQ(3, reader.getKnownTotal());
}

TEST(CharReaderTest, CharListCountIsMeasuredAndWrittenBack) {
    // A count of -1 makes the constructor measure up to the terminating zero and store the result
    // in the caller's list.
    TCharList<char> latin1{"xyz", -1};
    CCharReader reader(latin1);
    EXPECT_EQ(3, latin1.count);
    TCharList<wchar_t> wide{L"\xD83D\xDE00!", -1};
    CCharReader wideReader(wide);
    EXPECT_EQ(3, wide.count);  // units, not characters
    uint32_t codePoint;
    ASSERT_TRUE(wideReader.next(codePoint));
    EXPECT_EQ(0x1F600u, codePoint);
    const unsigned int units[] = {0x10FFFF, 7, 0};
    TCharList<unsigned int> utf32{units, -1};
    CCharReader utf32Reader(utf32);
    EXPECT_EQ(2, utf32.count);
    EXPECT_EQ(2, utf32Reader.getTotal());
}
