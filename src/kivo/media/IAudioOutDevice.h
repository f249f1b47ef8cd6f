// An audio output device that plays from a queue its callers fill; an empty
// queue plays silence.
#pragma once

#include "kivo/media/IAudioDevice.h"

#include <cstdint>

namespace kivo {
namespace media {

class IAudioOutDevice : public virtual IAudioDevice {
public:
    virtual void play() = 0;
    // Ends playing, empties the queue and sets the elapsed time to 0.
    virtual void stop() = 0;
    // Keeps the queue and the elapsed time.
    virtual void pause() = 0;
    // The bytes queued and not yet handed to PortAudio.
    virtual int64_t getBufferedSize() = 0;
    // Appends PCM frames of the open format; allowed in every state.
    virtual void write(const void* data, uint32_t byteCount) = 0;
};

} // namespace media
} // namespace kivo
