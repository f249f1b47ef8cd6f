// The sample arithmetic that the devices run on PortAudio's buffers.
#pragma once

#include "kivo/P.h"
#include "kivo/media/CAudioFormat.h"
#include "kivo/media/CVolumeInfo.h"

#include <cstdint>

namespace kivo {
namespace media {

// Multiplies 8-, 16- and 32-bit samples in place, truncating toward zero and
// saturating at the limits of the sample type; 24-bit samples stay as they are.
void applyGain(void* data, uint32_t byteCount, const CAudioFormat* format, double gain);

// The peak level of channels 0 and 1 over the whole buffer (|sample| / full
// scale; 24-bit samples give 0). Null for channel counts other than 1 and 2.
P<CVolumeInfo> computeVolumeInfo(const void* data, uint32_t byteCount, const CAudioFormat* format);

} // namespace media
} // namespace kivo
