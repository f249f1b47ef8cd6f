/*
 * Scales samples in place and measures their peaks, directly on raw interleaved buffers. Both
 * public functions choose a signed integer type by the format's bytes per sample and run one
 * template over the buffer; a width without a case is passed over. Nothing is remembered between
 * buffers.
 */
#include "kivo/media/AudioSamples.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kivo {
namespace media {

namespace {

// Samples are read and written through memcpy: PortAudio's buffers carry no
// alignment promise for the wider types.
template <class Sample>
void scaleSamples(void* data, uint32_t byteCount, double gain) {
    const double lowest = static_cast<double>(std::numeric_limits<Sample>::min());
    const double highest = static_cast<double>(std::numeric_limits<Sample>::max());
    unsigned char* bytes = static_cast<unsigned char*>(data);
    // The division drops an incomplete sample at the end, which stays unchanged.
    const uint32_t count = byteCount / sizeof(Sample);
    for (uint32_t i = 0; i < count; ++i) {
        Sample sample;
        std::memcpy(&sample, bytes + i * sizeof(Sample), sizeof(Sample));
        // For int16_t, 20000 at gain 2.0 gives 40000 and is limited to 32767, while -3 at gain 0.5
        // gives -1.5 and becomes -1. The limits must come before the cast, because converting an
        // out-of-range double is undefined.
        double product = std::trunc(static_cast<double>(sample) * gain);
        // Saturating keeps a loud sample loud; wrapping would flip its sign.
        if (std::isnan(product))
            product = 0.0;
        else if (product < lowest)
            product = lowest;
        else if (product > highest)
            product = highest;
        sample = static_cast<Sample>(product);
        std::memcpy(bytes + i * sizeof(Sample), &sample, sizeof(Sample));
    }
}

// Raises the values already in levels, so the caller has to zero them. The channel count must be 1
// or 2: zero would divide by zero, and more would write past the array.
template <class Sample>
void peakLevels(const void* data, uint32_t byteCount, int32_t channels, double fullScale, double levels[2]) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * sizeof(Sample);
    const uint32_t frames = byteCount / frameBytes;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        for (int32_t channel = 0; channel < channels; ++channel) {
            Sample sample;
            std::memcpy(&sample, bytes + frame * frameBytes + channel * sizeof(Sample), sizeof(Sample));
            // The absolute value is taken as a double because the lowest integer has no positive
            // counterpart in its own type. That sample gives slightly more than 1.0, as in 32768 /
            // 32767.
            const double level = std::fabs(static_cast<double>(sample) / fullScale);
            if (level > levels[channel])
                levels[channel] = level;
        }
    }
}

} // namespace

void applyGain(void* data, uint32_t byteCount, const CAudioFormat* format, double gain) {
    switch (format->getBytesPerSample()) {
    case 1:
        scaleSamples<int8_t>(data, byteCount, gain);
        break;
    case 2:
        scaleSamples<int16_t>(data, byteCount, gain);
        break;
    case 4:
        scaleSamples<int32_t>(data, byteCount, gain);
        break;
    default:
        break;
    }
}

P<CVolumeInfo> computeVolumeInfo(const void* data, uint32_t byteCount, const CAudioFormat* format) {
    const int32_t channels = format->getChannels();
    if (channels != 1 && channels != 2)
        return nullptr;
    double levels[2] = {0.0, 0.0};
    switch (format->getBytesPerSample()) {
    case 1:
        peakLevels<int8_t>(data, byteCount, channels, 127.0, levels);
        break;
    case 2:
        peakLevels<int16_t>(data, byteCount, channels, 32767.0, levels);
        break;
    case 4:
        peakLevels<int32_t>(data, byteCount, channels, 2147483647.0, levels);
        break;
    default:
        break;
    }
    // Mono fills only the first level, so it is copied to give both sides the same value.
    if (channels == 1)
        levels[1] = levels[0];
    return make<CVolumeInfo>(levels[0], levels[1]);
}

} // namespace media
} // namespace kivo
