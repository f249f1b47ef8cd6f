/*
 * Checks the gain and the peak levels computed on raw sample buffers. Both functions take an
 * untyped buffer, its size in bytes and a CAudioFormat that says how to read it, so no audio
 * device is involved. The expectations fix the rounding, the saturation and the full-scale
 * divisor, and also what happens to widths and channel counts that are not processed.
 */
#include "kivo/media/AudioSamples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kivo;
using namespace kivo::media;

namespace {

// Takes the samples by value because applyGain changes its buffer in place. The size is passed in
// bytes, and bits must match the width of Sample, which nothing here checks.
template <class Sample>
std::vector<Sample> amplified(std::vector<Sample> samples, int32_t bits, double gain) {
    CAudioFormat format(44100, bits, 1);
    applyGain(samples.data(), static_cast<uint32_t>(samples.size() * sizeof(Sample)), &format, gain);
    return samples;
}

} // namespace

// 3 at gain 0.5 is 1.5 and becomes 1; -3 becomes -1, where rounding down would give -2.
TEST(AudioSamplesTest, GainTruncatesTowardZero) {
    EXPECT_EQ((std::vector<int16_t>{1, -1, 50, -50}), amplified<int16_t>({3, -3, 100, -100}, 16, 0.5));
    EXPECT_EQ((std::vector<int8_t>{1, -1}), amplified<int8_t>({3, -3}, 8, 0.5));
    EXPECT_EQ((std::vector<int32_t>{1000000, -1}), amplified<int32_t>({2000000, -3}, 32, 0.5));
}

TEST(AudioSamplesTest, GainSaturatesAtTheLimitsOfTheSampleType) {
    // Wrapping would make an 8-bit 100 at gain 2.0 into -56.
    EXPECT_EQ((std::vector<int8_t>{127, -128, 100}), amplified<int8_t>({100, -100, 50}, 8, 2.0));
    EXPECT_EQ((std::vector<int16_t>{32767, -32768}), amplified<int16_t>({20000, -20000}, 16, 2.0));
    // 2000000000 at gain 3.0 is 6000000000, far above 2147483647, so the limit has to be applied
    // before the value is converted back to 32 bits.
    EXPECT_EQ((std::vector<int32_t>{INT32_MAX, INT32_MIN}),
              amplified<int32_t>({2000000000, -2000000000}, 32, 3.0));
}

TEST(AudioSamplesTest, GainLeavesTwentyFourBitSamplesAlone) {
    // One stereo frame of two 3-byte samples: the buffer is well formed, and only its width keeps
    // it unchanged.
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> before = bytes;
    CAudioFormat format(44100, 24, 2);
    applyGain(bytes.data(), static_cast<uint32_t>(bytes.size()), &format, 2.0);
    EXPECT_EQ(before, bytes);
}

TEST(AudioSamplesTest, LevelsAreThePeakOfEachChannelOverTheBuffer) {
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        int32_t channels;
        double first;
        double second;
    };
    // The divisor is 32767, so 16384 gives 0.5000152592 and -32768 gives slightly more than 1.0.
    // Mono repeats its level in the second channel and still reports two channels.
    const Case cases[] = {
        {"mono -16384", {-16384, -16384, -16384}, 1, 0.5000152592, 0.5000152592},
        {"stereo (32767, 0)", {32767, 0, 32767, 0}, 2, 1.0, 0.0},
        {"stereo peak in a later frame", {10, -20, 3000, 5, -7, -32768}, 2, 3000 / 32767.0, 32768 / 32767.0},
        {"silence", {0, 0}, 1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        CAudioFormat format(44100, 16, c.channels);
        P<CVolumeInfo> levels =
            computeVolumeInfo(c.samples.data(), static_cast<uint32_t>(c.samples.size() * 2), &format);
        ASSERT_TRUE(levels) << c.name;
        EXPECT_NEAR(c.first, levels->firstLevel, 1e-9) << c.name;
        EXPECT_NEAR(c.second, levels->secondLevel, 1e-9) << c.name;
        EXPECT_EQ(2, levels->channels) << c.name;
    }
}

TEST(AudioSamplesTest, LevelsOfEachWidthUseItsFullScale) {
    const int8_t bytes8[] = {-128, 64};
    const int32_t samples32[] = {INT32_MAX / 2, INT32_MIN};
    // The largest and smallest 24-bit values, low byte first. This width gives a result object
    // whose levels are 0, not a null result.
    const uint8_t samples24[] = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80};
    CAudioFormat stereo8(8000, 8, 2);
    CAudioFormat stereo32(8000, 32, 2);
    CAudioFormat stereo24(8000, 24, 2);
    P<CVolumeInfo> levels8 = computeVolumeInfo(bytes8, sizeof bytes8, &stereo8);
    EXPECT_DOUBLE_EQ(128 / 127.0, levels8->firstLevel);
    EXPECT_DOUBLE_EQ(64 / 127.0, levels8->secondLevel);
    P<CVolumeInfo> levels32 = computeVolumeInfo(samples32, sizeof samples32, &stereo32);
    EXPECT_DOUBLE_EQ((INT32_MAX / 2) / 2147483647.0, levels32->firstLevel);
    EXPECT_DOUBLE_EQ(2147483648.0 / 2147483647.0, levels32->secondLevel);
    P<CVolumeInfo> levels24 = computeVolumeInfo(samples24, sizeof samples24, &stereo24);
    EXPECT_EQ(0.0, levels24->firstLevel);
    EXPECT_EQ(0.0, levels24->secondLevel);
}

// Zero channels also give a null result, so callers must check before reading levels.
TEST(AudioSamplesTest, NoLevelsForMoreThanTwoChannels) {
    const int16_t samples[] = {1000, 2000, 3000, 4000};
    CAudioFormat four(44100, 16, 4);
    EXPECT_FALSE(computeVolumeInfo(samples, sizeof samples, &four));
    CAudioFormat none(44100, 16, 0);
    EXPECT_FALSE(computeVolumeInfo(samples, sizeof samples, &none));
}
