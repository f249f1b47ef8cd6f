/*
 * Checks Base64 encoding and decoding through fixed pairs, round trips and malformed text. Two
 * local helpers turn the library calls into string-to-string functions, so that cases can be
 * written as literals. The last two tests call the decoder directly, because they look at the
 * type, size and capacity of the block it returns.
 */
#include "kivo/Base64.h"

#include "kivo/CCachedMemoryBlock.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryManager.h"
#include "kivo/CParseError.h"
#include "kivo/Cast.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using kivo::IMemoryBlock;
using kivo::P;
using kivo::String;

namespace {

std::string narrow(const String& s) {
    String latin1 = String::toLatin1(s);
    return std::string(static_cast<const char*>(latin1->getData()), latin1->getByteLength());
}

std::string encode(const std::string& bytes) {
    return narrow(kivo::encodeBase64(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<int32_t>(bytes.size())));
}

std::string decode(const std::string& text, kivo::IMemoryManager* manager = nullptr) {
    P<IMemoryBlock> block =
        kivo::decodeBase64(text.data(), static_cast<int32_t>(text.size()), manager);
    // Built from pointer and size, so a decoded zero byte stays in the string, as the row ending
    // in "/8A" needs.
    return std::string(reinterpret_cast<const char*>(block->getData()), block->getSize());
}

} // namespace

TEST(Base64Test, EncodesGroupsOfThreeBytesWithPadding) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, encode(c.bytes)) << c.bytes;
        EXPECT_EQ(c.bytes, decode(c.text)) << c.text;
    }
}

TEST(Base64Test, EveryByteValueSurvivesTheRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // The step of 37 leaves a remainder of 1 when divided by 3, so the prefixes 0, 37 and 74
    // already cover the three possible group endings. The last length is 222, hence the separate
    // check of the full 256 bytes below.
    for (size_t length = 0; length <= all.size(); length += 37)
        EXPECT_EQ(all.substr(0, length), decode(encode(all.substr(0, length)))) << length;
    EXPECT_EQ(all, decode(encode(all)));
}

TEST(Base64Test, CharactersAfterTheLastFullGroupAreIgnored) {
    // Six characters hold one full group and two left over; the two would carry another byte but
    // yield none.
    EXPECT_EQ("foo", decode("Zm9vYm"));
    EXPECT_EQ("", decode("Zm9"));
    EXPECT_EQ("", decode(""));
}

TEST(Base64Test, WhiteSpaceInsideTheTextIsSkipped) {
    EXPECT_EQ("foobar", decode("Zm9v\r\nYmFy"));
    EXPECT_EQ("foobar", decode("Zm\n9vYm\tFy\n"));
    EXPECT_EQ("fooba", decode(" Zm9v YmE= "));
    // The line break stands between the two pads, so groups are counted in characters other than
    // white space.
    EXPECT_EQ("foob", decode("Zm9vYg=\n="));
}

TEST(Base64Test, CharactersOutsideTheAlphabetAreAParseError) {
    // The length 8 keeps the zero byte inside the text. Without it the string would end after
    // "Zm9v", which decodes without an error.
    const std::string texts[] = {"Zm9v*mFy", "Zm9v-_Fy", "Zm9\x80YmFy", std::string("Zm9v\0mFy", 8),
                                 "Zm9v.mFy"};
    for (const std::string& t : texts)
        EXPECT_THROW(decode(t), kivo::CParseError) << t;
    // The tail is ignored for the output but still checked for characters outside the alphabet.
    EXPECT_THROW(decode("Zm9v!"), kivo::CParseError);
}

TEST(Base64Test, MisplacedPaddingIsAParseError) {
    const char* texts[] = {
        "Zg==Zm9v",  // data after a padded group
        "Zm8=Zg==",  // two padded groups
        "=m9v",      // padding first
        "Z=9v",      // padding second
        "Zm=v",      // a pad followed by data inside the group
        "Zm9vZg==Zm",  // data in the ignored tail after padding
        "Zm9v=",     // a pad in the ignored tail
        "Zm9v====",  // a group of padding only
    };
    for (const char* t : texts)
        EXPECT_THROW(decode(t), kivo::CParseError) << t;
}

TEST(Base64Test, DecodesIntoABlockOfTheGivenManager) {
    P<kivo::CMemoryManager> manager = kivo::CMemoryManager::create();
    P<IMemoryBlock> block = kivo::decodeBase64("Zm9vYmFy", 8, manager);
    EXPECT_NE(nullptr, kivo::cast<kivo::CCachedMemoryBlock>(block));
    EXPECT_EQ(6, block->getSize());
    // Two groups give six bytes. The manager's block has room for 8, while the heap block below
    // has exactly 6.
    EXPECT_EQ(8, block->getCapacity());

    P<IMemoryBlock> heap = kivo::decodeBase64("Zm9vYmFy", 8, nullptr);
    EXPECT_NE(nullptr, kivo::cast<kivo::CMemoryBlock>(heap));
    EXPECT_EQ(6, heap->getCapacity());
}

TEST(Base64Test, ShortTextDecodesIntoAnEmptyBlockOfTheSmallestClass) {
    P<kivo::CMemoryManager> manager = kivo::CMemoryManager::create();
    P<IMemoryBlock> block = kivo::decodeBase64("Zm", 2, manager);
    EXPECT_EQ(0, block->getSize());
    EXPECT_EQ(2, block->getCapacity());
}
