// The host audio interfaces that devices belong to, numbered as the exports
// report them.
#pragma once

#include "kivo/String.h"

#include <portaudio.h>

#include <cstdint>

namespace kivo {
namespace media {
namespace win32 {

enum MediaAPI : int32_t { kMediaApiMME = 0, kMediaApiDirectSound = 1, kMediaApiWASAPI = 2 };

// The number of a PortAudio host interface index; CMediaException "Could
// not get media api from host hostapi" for any interface but the three.
int32_t hostApiToMediaAPI(PaHostApiIndex hostApi);

// "MMSystem", "DirectShow", "WASAPI"; "UNKNOWN" for any other number.
String getMediaAPIName(int32_t mediaApi);

} // namespace win32
} // namespace media
} // namespace kivo
