// The PortAudio calls of the audio classes. Tests put their own functions
// here to show devices, formats, streams and failures that no sound driver
// under Wine gives.
#pragma once

#include <portaudio.h>

#include <cstdint>

namespace kivo {
namespace media {
namespace win32 {

struct PortAudioFunctions {
    PaError (*initialize)();
    PaError (*terminate)();
    PaDeviceIndex (*getDeviceCount)();
    const PaDeviceInfo* (*getDeviceInfo)(PaDeviceIndex device);
    const PaHostApiInfo* (*getHostApiInfo)(PaHostApiIndex hostApi);
    PaHostApiIndex (*hostApiTypeIdToHostApiIndex)(PaHostApiTypeId type);
    PaError (*isFormatSupported)(const PaStreamParameters* input, const PaStreamParameters* output,
                                 double sampleRate);
    PaError (*openStream)(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters* output,
                          double sampleRate, unsigned long framesPerBuffer, PaStreamFlags flags,
                          PaStreamCallback* callback, void* userData);
    PaError (*startStream)(PaStream* stream);
    PaError (*stopStream)(PaStream* stream);
    PaError (*abortStream)(PaStream* stream);
    PaError (*closeStream)(PaStream* stream);
    PaError (*isStreamActive)(PaStream* stream);
    PaError (*isStreamStopped)(PaStream* stream);
    PaTime (*getStreamTime)(PaStream* stream);
    const char* (*getErrorText)(PaError code);
    const PaHostErrorInfo* (*getLastHostErrorInfo)();
};

// PortAudio's own functions unless a test has put others here.
PortAudioFunctions& portAudio();
// PortAudio's own functions.
const PortAudioFunctions& realPortAudio();

// PortAudio's sessions, counted: each start and each termination begins a
// new one. Device records and streams belong to the session they came from.
uint32_t portAudioSession();
// Pa_Initialize; its failure raises CPortaudioException.
void startPortAudio();
// Pa_Terminate, after which earlier devices count as stale.
PaError terminatePortAudio();
// Ends a stream at once, as a device going away must: abort waits for a
// running callback to end and plays nothing out; then the stream is closed.
void abortAndCloseStream(PaStream* stream);

} // namespace win32
} // namespace media
} // namespace kivo
