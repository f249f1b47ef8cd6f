// The audio system: lists the audio input and output devices and names the
// system's default ones.
#pragma once

#include "kivo/IArray.h"
#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/media/IAudioInDevice.h"
#include "kivo/media/IAudioOutDevice.h"

namespace kivo {
namespace media {

class ISystem : public virtual IBase {
public:
    // Forgets both lists and restarts the audio layer; devices made before
    // answer no more stream or probe operations. Not while a stream is open.
    virtual void refresh() = 0;
    // The lists, built on first use and shared; devices appear in PortAudio's order.
    virtual P<IArray> getAudioInDevices() = 0;
    virtual P<IArray> getAudioOutDevices() = 0;
    // The last default device with at least one supported format; null when none.
    virtual P<IAudioInDevice> getAudioInSystemDefault() = 0;
    virtual P<IAudioOutDevice> getAudioOutSystemDefault() = 0;
};

} // namespace media

template <class I> P<I> createGlobalInstance();
template <> P<media::ISystem> createGlobalInstance<media::ISystem>();

} // namespace kivo
