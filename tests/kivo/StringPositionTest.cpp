/*
 * Checks how a character index and a byte offset travel together in a StringPosition. Positions
 * are obtained from getPosition or movePosition, advanced or stepped back in place by nextChar and
 * previousChar, and used for reading by charAt. The texts mix characters of different byte widths,
 * so index and offset drift apart and confusing them shows up. The last tests cover malformed
 * input, empty and null strings, and when toTerminated has to copy.
 */
#include "kivo/String.h"

#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CString.h"

#include <gtest/gtest.h>

#include <typeinfo>

using kivo::String;
using kivo::StringPosition;

namespace {

// The letters a and é in UTF-8: bytes 61 C3 A9.
String aAcute() {
    return String::fromUTF8("a\xC3\xA9");
}

void expectPosition(StringPosition expected, StringPosition actual) {
    EXPECT_EQ(expected.charIndex, actual.charIndex);
    EXPECT_EQ(expected.byteOffset, actual.byteOffset);
}

} // namespace

TEST(StringPositionTest, PositionsCarryIndexAndByteOffset) {
    String s = aAcute();
    // Index -1 gives the end marker, with -1 in both fields.
    expectPosition({-1, -1}, s->getPosition(-1));
    expectPosition({0, 0}, s->getPosition(0));
    expectPosition({1, 1}, s->getPosition(1));
    // The length is still a valid position: behind a (one byte) and é (two bytes) the offset is 3.
    expectPosition({2, 3}, s->getPosition(2));
    // Past the length the index is kept, but no byte belongs to it, so the offset is -1.
    expectPosition({3, -1}, s->getPosition(3));
}

TEST(StringPositionTest, EndPositionIsLengthAndByteLengthInEveryEncoding) {
    const unsigned int utf32[] = {'a', 0x1F600, 0};
    // Each text has two characters, but the byte lengths differ: 2 for "ab", 6 for the wide text
    // with its pair, 5 in UTF-8 and 8 in UTF-32.
    const String texts[] = {String("ab"), String(L"a\xD83D\xDE00"), String::fromLatin1("ab"),
                            String::fromUTF8("a\xF0\x9F\x98\x80"), String::fromUTF32(utf32)};
    for (const String& s : texts) {
        StringPosition end = s->getPosition(s->getLength());
        EXPECT_EQ(2, end.charIndex);
        EXPECT_EQ(s->getByteLength(), end.byteOffset);
    }
}

TEST(StringPositionTest, MovePositionBackwardsRecomputesFromTheStart) {
    String s = aAcute();
    expectPosition({1, 1}, s->movePosition({2, 3}, -1));
    // Moving in front of the first character gives the end marker, not position 0.
    expectPosition({-1, -1}, s->movePosition({0, 0}, -1));
    expectPosition({2, 3}, s->movePosition({0, 0}, 2));
    expectPosition({2, 3}, s->movePosition({1, 1}, 1));
    // A zero move hands back what it was given, even a position that does not fit.
    expectPosition({2, 1}, s->movePosition({2, 1}, 0));
    // The sum 1 + 3 is kept as the index although the text has only two characters. The offset of
    // -1 marks it as outside.
    expectPosition({4, -1}, s->movePosition({1, 1}, 3));
}

TEST(StringPositionTest, NextCharStopsAtTheEnd) {
    String s = aAcute();
    StringPosition position{0, 0};
    EXPECT_EQ(0x61u, s->nextChar(position));
    expectPosition({1, 1}, position);
    EXPECT_EQ(0xE9u, s->nextChar(position));
    expectPosition({2, 3}, position);
    // At the end the answer is 0 and the position stays put, so repeated calls do not run past the
    // text.
    EXPECT_EQ(0u, s->nextChar(position));
    expectPosition({2, 3}, position);
    StringPosition end = StringPosition::end();
    EXPECT_EQ(0u, s->nextChar(end));
    expectPosition({-1, -1}, end);
}

TEST(StringPositionTest, NextCharStepsOverASurrogatePairAtOnce) {
    String s(L"\xD83D\xDE00");
    StringPosition position{0, 0};
    EXPECT_EQ(0x1F600u, s->nextChar(position));
    // One character further, but four bytes, since both halves of the pair are consumed.
    expectPosition({1, 4}, position);
}

TEST(StringPositionTest, PreviousCharWalksBackwards) {
    String s = aAcute();
    StringPosition position{2, 3};
    EXPECT_EQ(0xE9u, s->previousChar(position));
    expectPosition({1, 1}, position);
    EXPECT_EQ(0x61u, s->previousChar(position));
    expectPosition({0, 0}, position);
    // At the start there is nothing to step back to: the answer is 0 and the position does not
    // change.
    EXPECT_EQ(0u, s->previousChar(position));
    expectPosition({0, 0}, position);
    // The end marker has no byte offset to step back from.
    StringPosition end = StringPosition::end();
    EXPECT_EQ(0u, s->previousChar(end));
    // The marker is turned into the start, whereas nextChar leaves it as it is.
    expectPosition({0, 0}, end);

    String wide(L"x\xD83D\xDE00");
    // The offset 6 is two bytes for x and four for the pair. Stepping back must take both halves
    // and stop at byte 2.
    StringPosition behindPair{2, 6};
    EXPECT_EQ(0x1F600u, wide->previousChar(behindPair));
    expectPosition({1, 2}, behindPair);
}

TEST(StringPositionTest, PreviousCharOnTheCodePageThrowsAndKeepsThePosition) {
    // A string made from plain char text is in the code page, which can only be decoded forwards.
    String s("ab");
    EXPECT_FALSE(s->canMoveBackwards());
    EXPECT_TRUE(String(L"ab")->canMoveBackwards());
    StringPosition position{1, 1};
    try {
        s->previousChar(position);
        // Reached only if previousChar returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const kivo::CMethodNotImplementedError& error) {
        EXPECT_TRUE(error.getType()->equals("Object error"));
        EXPECT_TRUE(error.getMessage()->equals("Method not implemented (): unspecified method."));
    }
    expectPosition({1, 1}, position);
    StringPosition start{0, 0};
    // At the start nothing has to be decoded, so even the code page answers 0 and does not throw.
    EXPECT_EQ(0u, s->previousChar(start));
}

TEST(StringPositionTest, CharAtReadsTheByteOffset) {
    String s("abc");
    EXPECT_EQ(0u, s->charAt(-1));
    EXPECT_EQ(0u, s->charAt(3));
    EXPECT_EQ(static_cast<uint32_t>('b'), s->charAt(1));
    // charAt goes by the byte offset alone: offset 0 yields a, whatever the index says.
    // charAtChecked looks at the index too and answers 0, because 5 lies outside the three
    // characters.
    EXPECT_EQ(static_cast<uint32_t>('a'), s->charAt(StringPosition{5, 0}));
    EXPECT_EQ(0u, s->charAtChecked(StringPosition{5, 0}));
    EXPECT_EQ(0u, s->charAtChecked(-1));
    EXPECT_EQ(static_cast<uint32_t>('c'), s->charAtChecked(2));
    EXPECT_EQ(0xE9u, aAcute()->charAt(1));
    EXPECT_EQ(0x1F600u, String(L"x\xD83D\xDE00")->charAt(1));
}

TEST(StringPositionTest, MalformedBytesAreSkippedWhenReading) {
    // 0x80 starts no character: "a", skip, "b".
    String s = String::fromUTF8("a\x80" "b");
    EXPECT_EQ(2, s->getLength());
    // The position of b is right behind a, in front of the stray byte, so the skipping is left to
    // whoever reads from there.
    expectPosition({1, 1}, s->getPosition(1));
    EXPECT_EQ(static_cast<uint32_t>('b'), s->charAt(1));
    StringPosition position{1, 1};
    EXPECT_EQ(static_cast<uint32_t>('b'), s->nextChar(position));
    // The read passes the stray byte at 1 and b at 2, yet counts one character.
    expectPosition({2, 3}, position);
    EXPECT_EQ(static_cast<uint32_t>('b'), s->previousChar(position));
    // Stepping back covers b alone and stops at byte 2. Index 1 therefore has two possible
    // offsets, 1 and 2, and both read b.
    expectPosition({1, 2}, position);

    // A low surrogate with no high one before it is no character, so only a and z count.
    String lone(L"a\xDC00z");
    EXPECT_EQ(2, lone->getLength());
    EXPECT_EQ(static_cast<uint32_t>('z'), lone->charAt(1));
}

TEST(StringPositionTest, AccessorsOfEmptyAndNullStrings) {
    String empty;
    String null(nullptr);
    // An empty string is not null, while a null string is also empty. The null string still
    // answers its accessors, with 0 or true.
    EXPECT_FALSE(empty->isNull());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(null->isNull());
    EXPECT_TRUE(null->isEmpty());
    EXPECT_EQ(0, null->getByteLength());
    EXPECT_TRUE(null->isTerminated());
    EXPECT_EQ(0, null->hashCode());
}

TEST(StringPositionTest, ToTerminatedOfAWideLiteralIsTheSameObject) {
    String s(L"literal");
    // A literal already ends in a terminator, so no copy is needed.
    EXPECT_EQ(s.get(), s->toTerminated().get());
    // The slice is "ite", with r behind it in the literal. Terminating it takes a new object with
    // its own data.
    String slice = s.subString(1, 4);
    kivo::P<kivo::IString> copy = slice->toTerminated();
    EXPECT_NE(slice.get(), copy.get());
    EXPECT_NE(slice->getData(), copy->getData());
    EXPECT_TRUE(copy->isTerminated());
    EXPECT_TRUE(copy->equals(*slice));
    EXPECT_TRUE(copy->equals("ite"));
    // A plain string object, not one of the kinds.
    EXPECT_TRUE(typeid(*copy) == typeid(kivo::CString));
}
