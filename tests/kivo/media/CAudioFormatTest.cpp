/*
 * Checks the text of a format and its byte width, including values no device would offer, which
 * are kept as given.
 */
#include "kivo/media/CAudioFormat.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::media;

TEST(CAudioFormatTest, DescribesRateChannelsAndBitsInThatOrder) {
    EXPECT_EQ(L"Sample Rate: 44100 Channel: 2 Bits: 16", test::wideText(CAudioFormat(44100, 16, 2).toString()));
    EXPECT_EQ(L"Sample Rate: -1 Channel: 0 Bits: 12", test::wideText(CAudioFormat(-1, 12, 0).toString()));
}

// The division by 8 drops the remainder: 12 bits count as 1 byte, and 4 bits as 0.
TEST(CAudioFormatTest, CountsWholeBytesPerSample) {
    const struct {
        int32_t bits;
        int32_t bytes;
    } cases[] = {{8, 1}, {16, 2}, {24, 3}, {32, 4}, {12, 1}, {4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, CAudioFormat(8000, c.bits, 1).getBytesPerSample()) << c.bits << " bits";
}
