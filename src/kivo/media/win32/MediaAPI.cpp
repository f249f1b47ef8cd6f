/*
 * Translates PortAudio's host interface indexes into MediaAPI numbers, and those numbers into
 * names. Indexes depend on which interfaces PortAudio has, so each is compared with the index that
 * PortAudio gives for a fixed type.
 */
#include "kivo/media/win32/MediaAPI.h"

#include "kivo/media/CMediaException.h"
#include "kivo/media/win32/PortAudioFunctions.h"

namespace kivo {
namespace media {
namespace win32 {

int32_t hostApiToMediaAPI(PaHostApiIndex hostApi) {
    // For an interface that PortAudio lacks the lookup gives a negative error code, which no valid
    // index equals.
    if (hostApi == portAudio().hostApiTypeIdToHostApiIndex(paMME))
        return kMediaApiMME;
    if (hostApi == portAudio().hostApiTypeIdToHostApiIndex(paDirectSound))
        return kMediaApiDirectSound;
    if (hostApi == portAudio().hostApiTypeIdToHostApiIndex(paWASAPI))
        return kMediaApiWASAPI;
    throw CMediaException(String(L"Could not get media api from host hostapi"));
}

String getMediaAPIName(int32_t mediaApi) {
    switch (mediaApi) {
    case kMediaApiMME:
        return String(L"MMSystem");
    case kMediaApiDirectSound:
        return String(L"DirectShow");
    case kMediaApiWASAPI:
        return String(L"WASAPI");
    default:
        return String(L"UNKNOWN");
    }
}

} // namespace win32
} // namespace media
} // namespace kivo
