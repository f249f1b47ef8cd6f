/*
 * Stores an audio format's three numbers and prints them as text.
 */
#include "kivo/media/CAudioFormat.h"

#include "kivo/CStringFormat.h"

namespace kivo {
namespace media {

CAudioFormat::CAudioFormat(int32_t sampleRate, int32_t bits, int32_t channels)
    : m_sampleRate(sampleRate), m_bits(bits), m_channels(channels) {}

String CAudioFormat::toString() const {
    CStringFormat format(String(L"Sample Rate: %d Channel: %d Bits: %d"));
    // The values must follow the placeholders, channels before bits, although the constructor
    // takes bits first.
    format.doInt(m_sampleRate, true);
    format.doInt(m_channels, true);
    format.doInt(m_bits, true);
    return format.toString();
}

} // namespace media
} // namespace kivo
