/*
 * Finds a device's formats by putting a fixed grid of channel counts, widths and rates to
 * PortAudio one by one, and picks from such a list the format nearest to a wish. The order of the
 * grid matters to that choice, since a later format replaces an equally near earlier one.
 */
#include "kivo/media/win32/CAudioFormatHelper.h"

#include "kivo/CArray.h"
#include "kivo/CStringFormat.h"
#include "kivo/Cast.h"
#include "kivo/media/CMediaException.h"
#include "kivo/media/win32/PortAudioFunctions.h"

#include <cstdlib>

namespace kivo {
namespace media {
namespace win32 {

namespace {

const double kProbeRates[] = {8000,  9600,  11025, 12000, 16000, 22050, 24000,
                              32000, 44100, 48000, 88200, 96000, 192000};

struct ProbeWidth {
    PaSampleFormat sampleFormat;
    int32_t bits;
};

const ProbeWidth kProbeWidths[] = {{paInt8, 8}, {paInt16, 16}, {paInt24, 24}, {paInt32, 32}};

// Each channel count costs 52 queries (4 widths times 13 rates), so a stereo device is asked 104
// times. A device with no channels in this direction skips the loops and gets an empty list.
P<IArray> probe(int maxChannels, int deviceIndex, bool input) {
    P<IArray> formats = createArray();
    for (int channels = 1; channels <= maxChannels; ++channels) {
        for (const ProbeWidth& width : kProbeWidths) {
            for (double rate : kProbeRates) {
                PaStreamParameters parameters = {};
                parameters.device = deviceIndex;
                parameters.channelCount = channels;
                parameters.sampleFormat = width.sampleFormat;
                parameters.suggestedLatency = 0.0;
                parameters.hostApiSpecificStreamInfo = nullptr;
                // The other direction's parameters stay null, so PortAudio judges this direction
                // alone, not a full-duplex stream.
                const PaError answer = input ? portAudio().isFormatSupported(&parameters, nullptr, rate)
                                             : portAudio().isFormatSupported(nullptr, &parameters, rate);
                if (answer == paFormatIsSupported)
                    formats->add(make<CAudioFormat>(static_cast<int32_t>(rate), width.bits, channels));
            }
        }
    }
    return formats;
}

} // namespace

P<IArray> CAudioFormatHelper::getSupportedInputFormats(const PaDeviceInfo* info, int deviceIndex) {
    return probe(info->maxInputChannels, deviceIndex, true);
}

P<IArray> CAudioFormatHelper::getSupportedOutputFormats(const PaDeviceInfo* info, int deviceIndex) {
    return probe(info->maxOutputChannels, deviceIndex, false);
}

P<CAudioFormat> CAudioFormatHelper::findBestFittingAudioFormat(IConstEnum* formats, int32_t sampleRate,
                                                               int32_t bytesPerSample, int32_t channels) {
    P<CAudioFormat> best;
    // Distances are taken in 64 bits, so that no wish a host passes overflows.
    int64_t bestRate = INT64_MAX;
    int64_t bestSize = INT64_MAX;
    int64_t bestChannels = INT64_MAX;
    while (formats->hasMore()) {
        PC<IBase> element = formats->next();
        CAudioFormat* format = cast<CAudioFormat>(element.get());
        if (!format)
            continue;
        if (!best)
            best = format;
        const int64_t dRate = std::llabs(int64_t(sampleRate) - format->getSampleRate());
        // The wish counts bytes: 16, meant as bits, would be 12 away from the 32-bit format but 14
        // from the 16-bit one.
        const int64_t dSize = std::llabs(int64_t(bytesPerSample) - format->getBytesPerSample());
        const int64_t dChannels = std::llabs(int64_t(channels) - format->getChannels());
        // A format nearer in one respect but farther in another is skipped. For a wish of 44100
        // Hz, 2 bytes and 2 channels, 44100 Hz 8-bit mono gives the distances 0, 1, 1; 48000 Hz
        // 16-bit stereo then fails on its rate distance of 3900, while 44100 Hz 16-bit stereo
        // passes with 0, 0, 0. On a tie the later one wins: for 46050 Hz, 48000 replaces 44100,
        // both being 1950 away.
        if (dRate <= bestRate && dSize <= bestSize && dChannels <= bestChannels) {
            best = format;
            bestRate = dRate;
            bestSize = dSize;
            bestChannels = dChannels;
        }
    }
    return best;
}

PaSampleFormat CAudioFormatHelper::sampleFormatOf(int32_t bits) {
    switch (bits) {
    case 32:
        return paInt32;
    case 24:
        return paInt24;
    case 16:
        return paInt16;
    case 8:
        return paInt8;
    default: {
        CStringFormat message(String(L"%d Bits are not supported"));
        message.doInt(bits, true);
        throw CMediaException(message.toString());
    }
    }
}

} // namespace win32
} // namespace media
} // namespace kivo
