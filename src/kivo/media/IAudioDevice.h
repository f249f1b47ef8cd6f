// One audio device of the media system, input or output: its identity, the
// formats it supports and the stream it plays or records in.
#pragma once

#include "kivo/IArray.h"
#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/media/CAudioFormat.h"

#include <cstdint>

namespace kivo {
namespace media {

class IAudioDevice : public virtual IBase {
public:
    virtual String getName() const = 0;
    // PortAudio's index of the device.
    virtual int32_t getDeviceIndex() const = 0;
    // The probed formats, shared: callers must not change the list. Probed on
    // the first call; an empty list is probed again on the next.
    virtual P<IArray> getSupportedAudioFormats() = 0;
    // The supported format closest to the wish (see CAudioFormatHelper);
    // null when the device supports none. bytesPerSample is 1 to 4, not bits.
    virtual P<CAudioFormat> findBestFittingAudioFormat(int32_t sampleRate, int32_t bytesPerSample,
                                                       int32_t channels) = 0;
    // The format of the open stream, or of the last open that failed; null
    // before the first open and after close.
    virtual P<CAudioFormat> getAudioFormat() const = 0;
    // The default device of its host interface for its direction.
    virtual bool isSystemDefault() const = 0;
    // No effect while open.
    virtual void open(CAudioFormat* format) = 0;
    virtual void close() = 0;
    virtual bool isOpened() = 0;
    virtual int32_t getState() const = 0;
    // Seconds of the current recording or playing.
    virtual double getElapsedTime() = 0;
    // The gain factor applied to the samples; stored unchanged.
    virtual double getVolume() const = 0;
    virtual void setVolume(double volume) = 0;
};

} // namespace media
} // namespace kivo
