// An audio device on one of Windows' host audio interfaces.
#pragma once

#include "kivo/media/IAudioDevice.h"

#include <cstdint>

namespace kivo {
namespace media {
namespace win32 {

class IWin32AudioDevice : public virtual IAudioDevice {
public:
    // The MediaAPI number: 0 MME, 1 DirectSound, 2 WASAPI.
    virtual int32_t getMediaAPI() const = 0;
};

} // namespace win32
} // namespace media
} // namespace kivo
