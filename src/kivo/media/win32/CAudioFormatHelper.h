// Which formats a device can record or play, asked of PortAudio, and the
// supported format closest to a caller's wish.
#pragma once

#include "kivo/IArray.h"
#include "kivo/IConstEnum.h"
#include "kivo/P.h"
#include "kivo/media/CAudioFormat.h"

#include <portaudio.h>

#include <cstdint>

namespace kivo {
namespace media {
namespace win32 {

class CAudioFormatHelper {
public:
    // Every combination PortAudio accepts, ordered by channel count (1 up to
    // the device's maximum), then width (8 to 32 bits), then rate (8000 to
    // 192000 Hz). A refused combination is left out; nothing is raised.
    static P<IArray> getSupportedInputFormats(const PaDeviceInfo* info, int deviceIndex);
    static P<IArray> getSupportedOutputFormats(const PaDeviceInfo* info, int deviceIndex);

    // The last format that is no worse than the best so far in each of the
    // three distances at once (rate, bytes per sample, channels); the first
    // format is the provisional best. Null for an empty enumeration.
    static P<CAudioFormat> findBestFittingAudioFormat(IConstEnum* formats, int32_t sampleRate,
                                                      int32_t bytesPerSample, int32_t channels);

    // The PortAudio sample format of a width; CMediaException "%d Bits are
    // not supported" for any other than 8, 16, 24 and 32.
    static PaSampleFormat sampleFormatOf(int32_t bits);
};

} // namespace win32
} // namespace media
} // namespace kivo
