// An uncompressed PCM format: frames per second, bits per sample and samples
// per frame. Samples are signed little-endian integers interleaved by channel.
#pragma once

#include "kivo/CObject.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {
namespace media {

class CAudioFormat : public CObject {
public:
    // Stored as given; a width other than 8, 16, 24 or 32 bits is refused
    // only when a device is opened with it.
    CAudioFormat(int32_t sampleRate, int32_t bits, int32_t channels);

    int32_t getSampleRate() const { return m_sampleRate; }
    int32_t getBits() const { return m_bits; }
    int32_t getChannels() const { return m_channels; }
    // Whole bytes: 24 bits give 3, 12 bits give 1.
    int32_t getBytesPerSample() const { return m_bits / 8; }

    // "Sample Rate: 44100 Channel: 2 Bits: 16".
    String toString() const override;

private:
    const int32_t m_sampleRate;
    const int32_t m_bits;
    const int32_t m_channels;
};

} // namespace media
} // namespace kivo
