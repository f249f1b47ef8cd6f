// Audio exports: the input devices of the media system, their formats,
// streams, recording and gain. Output devices, listeners and levels have no
// export.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/Cast.h"
#include "kivo/media/CAudioFormat.h"
#include "kivo/media/ISystem.h"
#include "kivo/media/win32/IWin32AudioDevice.h"

using namespace kivo;
using namespace kivo::capi;
using namespace kivo::media;

namespace {

// Looked up anew on each call, never kept here, so no export goes on using a media system from
// before KIVO_CleanupGlobalInstances.
P<ISystem> mediaSystem() {
    return getGlobalInstance<ISystem>();
}

} // namespace

extern "C" {

// Failure gives -1, so 0 is left to mean a system that lists no input device.
KIVO_API int KIVO_CALL KIVO_MEDIA_System_GetAudioInDeviceCount(void) {
    return guarded<int>(-1, [] { return mediaSystem()->getAudioInDevices()->getCount(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MEDIA_System_GetAudioIn(int index) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        P<IArray> devices = mediaSystem()->getAudioInDevices();
        // The list is fetched anew by each call and the bound is tested on the same list that is
        // read, so an index from an earlier count cannot run past its end. With two devices, 0 and
        // 1 pass, while -1 and 2 give null without raising an error.
        if (index < 0 || index >= devices->getCount())
            return nullptr;
        return toHandle(cast<IAudioInDevice>(devices->get(index)));
    });
}

// Asks the system for its default; the device at index 0 need not be the same one.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MEDIA_System_GetAudioInSystemDefault(void) {
    return guarded<KIVO_HANDLE>(nullptr, [] { return toHandle(mediaSystem()->getAudioInSystemDefault()); });
}

// The name comes back as a string handle: the host reads it with KIVO_getString and ends it with
// KIVO_IBase_Release.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MEDIA_AudioInDevice_GetName(KIVO_HANDLE device) {
    return guarded<KIVO_HANDLE>(nullptr, [&] { return toStringHandle(objectOf<IAudioInDevice>(device)->getName()); });
}

// Resolves the handle to the Win32 device interface, unlike its neighbours; an object without that
// interface is answered like an invalid handle.
KIVO_API int KIVO_CALL KIVO_MEDIA_AudioInDevice_GetMediaAPI(KIVO_HANDLE device) {
    return guarded<int>(-1, [&] { return objectOf<media::win32::IWin32AudioDevice>(device)->getMediaAPI(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(KIVO_HANDLE device, int sampleRate,
                                                                                 int bytesPerSample, int channels) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        return toHandle(
            objectOf<IAudioInDevice>(device)->findBestFittingAudioFormat(sampleRate, bytesPerSample, channels));
    });
}

// Returns nothing, so a failure shows only in the calling thread's last error, which must be read
// before the next guarded export clears it.
KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_Open(KIVO_HANDLE device, KIVO_HANDLE format) {
    guarded([&] {
        P<IAudioInDevice> input = objectOf<IAudioInDevice>(device);
        input->open(objectOf<CAudioFormat>(format));
    });
}

KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_Close(KIVO_HANDLE device) {
    guarded([&] { objectOf<IAudioInDevice>(device)->close(); });
}

// 0 stands for both a closed device and a failed call; the last error tells them apart.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_MEDIA_AudioInDevice_IsOpened(KIVO_HANDLE device) {
    return guarded<KIVO_BOOL>(0, [&] { return toBool(objectOf<IAudioInDevice>(device)->isOpened()); });
}

KIVO_API int KIVO_CALL KIVO_MEDIA_AudioInDevice_GetState(KIVO_HANDLE device) {
    return guarded<int>(-1, [&] { return objectOf<IAudioInDevice>(device)->getState(); });
}

// Neither opens the device nor looks at its state first; the order of the calls is up to the host.
KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_StartRecording(KIVO_HANDLE device) {
    guarded([&] { objectOf<IAudioInDevice>(device)->startRecording(); });
}

KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_StopRecording(KIVO_HANDLE device) {
    guarded([&] { objectOf<IAudioInDevice>(device)->stopRecording(); });
}

// Fails with -1.0, which keeps 0.0 free as a real volume.
KIVO_API double KIVO_CALL KIVO_MEDIA_AudioInDevice_GetVolume(KIVO_HANDLE device) {
    return guarded<double>(-1.0, [&] { return objectOf<IAudioInDevice>(device)->getVolume(); });
}

KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_SetVolume(KIVO_HANDLE device, double volume) {
    guarded([&] { objectOf<IAudioInDevice>(device)->setVolume(volume); });
}

KIVO_API int KIVO_CALL KIVO_MEDIA_AudioFormat_GetSampleRate(KIVO_HANDLE format) {
    return guarded<int>(-1, [&] { return objectOf<CAudioFormat>(format)->getSampleRate(); });
}

KIVO_API int KIVO_CALL KIVO_MEDIA_AudioFormat_GetBits(KIVO_HANDLE format) {
    return guarded<int>(-1, [&] { return objectOf<CAudioFormat>(format)->getBits(); });
}

KIVO_API int KIVO_CALL KIVO_MEDIA_AudioFormat_GetChannels(KIVO_HANDLE format) {
    return guarded<int>(-1, [&] { return objectOf<CAudioFormat>(format)->getChannels(); });
}

} // extern "C"
