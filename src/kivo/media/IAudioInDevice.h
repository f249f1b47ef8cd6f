// An audio input device. An open device captures every buffer; recording
// decides whether buffers are amplified and handed to the listeners, while
// levels go to the listeners for every buffer.
#pragma once

#include "kivo/media/IAudioDevice.h"
#include "kivo/media/IAudioInDeviceListener.h"

namespace kivo {
namespace media {

class IAudioInDevice : public virtual IAudioDevice {
public:
    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
    // No reference is taken: remove the listener before it goes.
    virtual void addListener(IAudioInDeviceListener* listener) = 0;
    // The device keeps a reference.
    virtual void addOwnedListener(IAudioInDeviceListener* listener) = 0;
    // Removes the first entry of the listener; false when there is none. On
    // another thread than the device's callback, returns only once a call of
    // the listener under way has ended: the remover must hold no lock that
    // the listener takes in its call.
    virtual bool removeListener(IAudioInDeviceListener* listener) = 0;
};

} // namespace media
} // namespace kivo
