/*
 * Checks the conversion from bytes to hexadecimal text, the way back, and the value of single
 * digits. Written text is compared as wide text. Parsed bytes land in a CMemoryBlock that the test
 * creates and passes in, so the parser is judged by the size and content that block has after the
 * call, even after a failed one. The last test chains both directions over the 256 byte values.
 */
#include "kivo/HexText.h"

#include "kivo/CMemoryBlock.h"
#include "kivo/CParseError.h"
#include "kivo/ICharEncoding.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using kivo::CMemoryBlock;
using kivo::P;
using kivo::String;
using kivo::test::wideText;

namespace {

// Copies the block by its pointer range, so that one EXPECT_EQ compares size and bytes together; a
// block of size 0 gives an empty vector.
std::vector<uint8_t> bytesOf(const kivo::IMemoryBlock& block) {
    return std::vector<uint8_t>(block.getData(), block.getData() + block.getSize());
}

} // namespace

TEST(HexTextTest, WritesTwoLowerCaseDigitsPerByteHighNibbleFirst) {
    struct Case {
        std::vector<unsigned char> bytes;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {{0x00, 0xAB, 0x7F}, L"00ab7f"},
        {{0xFF, 0x10, 0x01}, L"ff1001"},
        {{}, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, wideText(kivo::toHexString(c.bytes.data(), static_cast<int32_t>(c.bytes.size()))));
}

// The characters next to each digit range, and digits of bases above 16.
TEST(HexTextTest, DigitValuesTakeBothCasesAndNothingElse) {
    struct Case {
        uint32_t character;
        int value;
    };
    // 0xFF10 is the full-width digit zero, and the low 16 bits of 0x10030 are 0x0030, which is
    // '0'. A lookup that took other Unicode digits or cut the character to 16 bits would fail
    // here.
    const Case cases[] = {
        {'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
        {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'z', -1},
        {0, -1}, {0xFF10, -1}, {0x10030, -1}, {0xFFFFFFFFu, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, kivo::hexDigitValue(c.character)) << std::hex << c.character;
}

TEST(HexTextTest, HexTextIsATerminatedCodePageString) {
    const unsigned char bytes[] = {0xAB};
    String text = kivo::toHexString(bytes, 1);
    EXPECT_TRUE(text->isTerminated());
    EXPECT_EQ(0, std::strcmp("ab", static_cast<const char*>(text->getData())));
    // The text is in the code page encoding already, so the conversion answers the same object and
    // not a copy.
    EXPECT_EQ(String::toCodePage(text).get(), text.get());
}

TEST(HexTextTest, ParsesEitherCaseIntoTheBlockFromTheOffset) {
    struct Case {
        const wchar_t* text;
        std::vector<uint8_t> initial;
        int32_t offset;
        std::vector<uint8_t> expected;
    };
    // Digits are read in pairs. In the first case three pairs after offset 2 grow the block from 2
    // bytes to 5 and leave the two 0xEE alone; in "abc" the unpaired c is dropped without an
    // error.
    const Case cases[] = {
        {L"00AB7f", {0xEE, 0xEE}, 2, {0xEE, 0xEE, 0x00, 0xAB, 0x7F}},
        {L"abc", {}, 0, {0xAB}},
        {L"09afAF", {}, 0, {0x09, 0xAF, 0xAF}},
        // A shorter text shrinks the block to offset + pairs.
        {L"12", {1, 2, 3, 4}, 1, {1, 0x12}},
        {L"", {5, 6}, 0, {}},
    };
    for (const Case& c : cases) {
        P<CMemoryBlock> block = CMemoryBlock::create(static_cast<int32_t>(c.initial.size()), c.initial.data());
        kivo::parseHexData(String(c.text), block, c.offset);
        EXPECT_EQ(c.expected, bytesOf(*block)) << c.text;
    }
}

TEST(HexTextTest, ParseErrorKeepsTheBytesBeforeTheBadDigitAndTheNewSize) {
    // The bad character is the high digit of the second pair in "a1g2" and "a1 2", and the low
    // digit in "a12g".
    const wchar_t* texts[] = {L"a1g2", L"a12g", L"a1 2"};
    for (const wchar_t* text : texts) {
        P<CMemoryBlock> block = CMemoryBlock::create(0);
        try {
            kivo::parseHexData(String(text), block, 0);
            ADD_FAILURE() << "no parse error for " << text;
        } catch (const kivo::CParseError& e) {
            EXPECT_EQ(L"Error parsing hex data.", wideText(e.getMessage()));
            EXPECT_EQ(L"Parse error", wideText(e.getType()));
        }
        // Four characters make two pairs, so the size is already 2 although only the first pair
        // was parsed. The second byte is not compared.
        ASSERT_EQ(2, block->getSize()) << text;
        EXPECT_EQ(0xA1, block->getData()[0]) << text;
    }
}

TEST(HexTextTest, ParsesTextOfEveryEncoding) {
    const String texts[] = {String("c0ffee"), String::fromUTF8("c0ffee"), String(L"c0ffee"),
                            String::fromLatin1("c0ffee")};
    for (const String& text : texts) {
        P<CMemoryBlock> block = CMemoryBlock::create(0);
        kivo::parseHexData(text, block, 0);
        EXPECT_EQ((std::vector<uint8_t>{0xC0, 0xFF, 0xEE}), bytesOf(*block));
    }
}

TEST(HexTextTest, RoundTripsEveryByteValue) {
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    String text = kivo::toHexString(all.data(), 256);
    P<CMemoryBlock> block = CMemoryBlock::create(0);
    kivo::parseHexData(text, block, 0);
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.end()), bytesOf(*block));
}
