// A receiver of recorded audio. Called on PortAudio's thread with the
// device's callback lock held: return quickly, and never close or reopen the
// device from here.
#pragma once

#include "kivo/IBase.h"
#include "kivo/media/CVolumeInfo.h"

namespace kivo {
namespace media {

class IAudioInDeviceListener : public virtual IBase {
public:
    // The recorded buffer itself, gain applied, valid only during the call.
    // False stops recording and ends the stream.
    virtual bool onAudioData(const void* data, int byteCount) = 0;
    // The buffer's levels, borrowed for the call; null for more than two channels.
    virtual void onVolumeInfo(CVolumeInfo* levels) = 0;
};

} // namespace media
} // namespace kivo
