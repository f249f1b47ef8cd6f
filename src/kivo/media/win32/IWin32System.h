// The audio system as Windows gives it: over PortAudio's MME, DirectSound
// and WASAPI interfaces.
#pragma once

#include "kivo/media/ISystem.h"

namespace kivo {
namespace media {
namespace win32 {

class IWin32System : public virtual ISystem {};

} // namespace win32
} // namespace media
} // namespace kivo
