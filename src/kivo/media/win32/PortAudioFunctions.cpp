/*
 * Keeps the replaceable table of PortAudio calls and the session counter, and builds starting,
 * terminating and ending a stream on that table.
 */
#include "kivo/media/win32/PortAudioFunctions.h"

#include "kivo/media/win32/CPortaudioException.h"

#include <atomic>

namespace kivo {
namespace media {
namespace win32 {

namespace {

// Advances at both ends of a session: the first start makes it 1, a terminate and restart then
// make it 3.
std::atomic<uint32_t> g_session{0};

} // namespace

const PortAudioFunctions& realPortAudio() {
    // The entries must follow the order of the struct's fields; swapping two of the same type,
    // such as stop and abort, would still compile.
    static const PortAudioFunctions functions = {
        &Pa_Initialize,        &Pa_Terminate,        &Pa_GetDeviceCount,     &Pa_GetDeviceInfo,
        &Pa_GetHostApiInfo,    &Pa_HostApiTypeIdToHostApiIndex,              &Pa_IsFormatSupported,
        &Pa_OpenStream,        &Pa_StartStream,      &Pa_StopStream,         &Pa_AbortStream,
        &Pa_CloseStream,       &Pa_IsStreamActive,   &Pa_IsStreamStopped,    &Pa_GetStreamTime,
        &Pa_GetErrorText,      &Pa_GetLastHostErrorInfo};
    return functions;
}

PortAudioFunctions& portAudio() {
    static PortAudioFunctions functions = realPortAudio();
    return functions;
}

uint32_t portAudioSession() {
    return g_session.load();
}

void startPortAudio() {
    const PaError result = portAudio().initialize();
    if (result != paNoError)
        throw CPortaudioException(result);
    ++g_session;
}

PaError terminatePortAudio() {
    // Counted before the call, so the old session is stale even if terminating fails.
    ++g_session;
    return portAudio().terminate();
}

void abortAndCloseStream(PaStream* stream) {
    // 0 means not stopped; 1 means stopped and a negative value is an error, and both go straight
    // to closing.
    if (portAudio().isStreamStopped(stream) == 0)
        portAudio().abortStream(stream);
    portAudio().closeStream(stream);
}

} // namespace win32
} // namespace media
} // namespace kivo
