// PortAudio as the audio tests want it: host interfaces and devices they
// list, formats they accept, one stream whose state and clock they set, and
// results they make fail. Installed behind the PortAudio seam while the
// object lives; the real functions come back when it goes.
#pragma once

#include "kivo/media/win32/PortAudioFunctions.h"

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kivo {
namespace test {

// The installed functions capture nothing and find their object through current(), so only one
// fake may live at a time. Code under test that still calls PortAudio must be gone before the fake
// is.
class FakePortAudio {
public:
    // The table is copied into m_saved before the body overwrites its entries, as the destructor
    // needs the earlier ones.
    FakePortAudio() : m_saved(media::win32::portAudio()) {
        current() = this;
        media::win32::PortAudioFunctions& functions = media::win32::portAudio();
        // Counts first and answers second, so calls made to fail are counted as well.
        functions.initialize = [] { return ++current()->initializeCalls, current()->initializeResult; };
        functions.terminate = [] { return ++current()->terminateCalls, current()->terminateResult; };
        functions.getDeviceCount = [] {
            FakePortAudio* fake = current();
            // Zero means the real size of the list, so an empty system is made by adding no
            // devices. Any other value, such as -1 or an error code, is returned as it stands.
            return fake->deviceCountResult ? fake->deviceCountResult : static_cast<PaDeviceIndex>(fake->devices.size());
        };
        functions.getDeviceInfo = [](PaDeviceIndex device) -> const PaDeviceInfo* {
            FakePortAudio* fake = current();
            // Indexes outside the list, paNoDevice among them, get null.
            if (device < 0 || device >= static_cast<PaDeviceIndex>(fake->devices.size()))
                return nullptr;
            // Hands out the record itself, so a later change by a test shows through pointers
            // already given. The deque keeps them valid while devices are added at its end.
            return &fake->devices[static_cast<size_t>(device)];
        };
        functions.getHostApiInfo = [](PaHostApiIndex hostApi) -> const PaHostApiInfo* {
            FakePortAudio* fake = current();
            if (hostApi < 0 || hostApi >= static_cast<PaHostApiIndex>(fake->hostApis.size()))
                return nullptr;
            return &fake->hostApis[static_cast<size_t>(hostApi)];
        };
        functions.hostApiTypeIdToHostApiIndex = [](PaHostApiTypeId type) -> PaHostApiIndex {
            FakePortAudio* fake = current();
            // With two interfaces of one type, the one added first is found.
            for (size_t i = 0; i < fake->hostApis.size(); ++i) {
                if (fake->hostApis[i].type == type)
                    return static_cast<PaHostApiIndex>(i);
            }
            return paHostApiNotFound;
        };
        functions.isFormatSupported = [](const PaStreamParameters* input, const PaStreamParameters* output,
                                         double rate) -> PaError {
            FakePortAudio* fake = current();
            ++fake->formatQueries;
            // Each refusal has the same error code, whatever made the predicate say no.
            return fake->accepts(input, output, rate) ? paFormatIsSupported : paInvalidSampleRate;
        };
        functions.openStream = [](PaStream** stream, const PaStreamParameters* input, const PaStreamParameters* output,
                                  double rate, unsigned long framesPerBuffer, PaStreamFlags flags,
                                  PaStreamCallback* callback, void* userData) -> PaError {
            FakePortAudio* fake = current();
            ++fake->openCalls;
            // Runs before anything is recorded or opened, so the hook sees the state from before
            // this call.
            if (fake->onOpen)
                fake->onOpen();
            // One direction is recorded: input if it is given, otherwise output, which then must
            // not be null.
            fake->parameters = input ? *input : *output;
            fake->openedForInput = input != nullptr;
            fake->rate = rate;
            fake->framesPerBuffer = framesPerBuffer;
            fake->flags = flags;
            fake->callback = callback;
            fake->userData = userData;
            // The parameters are already recorded when an open is made to fail, but no stream is
            // handed out and the stream's state stays as it was.
            if (fake->openResult != paNoError)
                return fake->openResult;
            *stream = fake->stream();
            // An opened stream is stopped until startStream is called.
            fake->active = 0;
            fake->stopped = 1;
            // Every open hands out the same address, so the mark has to go or uses of the new
            // stream would count as late ones.
            fake->closed = false;
            return paNoError;
        };
        functions.startStream = [](PaStream*) -> PaError {
            FakePortAudio* fake = current();
            fake->noteUse();
            ++fake->startCalls;
            if (fake->startResult != paNoError)
                return fake->startResult;
            fake->active = 1;
            fake->stopped = 0;
            return paNoError;
        };
        functions.stopStream = [](PaStream*) -> PaError {
            FakePortAudio* fake = current();
            fake->noteUse();
            ++fake->stopCalls;
            // The stream still counts as running during the hook; only afterwards do its flags
            // change.
            if (fake->onStop)
                fake->onStop();
            fake->active = 0;
            fake->stopped = 1;
            return paNoError;
        };
        functions.abortStream = [](PaStream* stream) -> PaError {
            FakePortAudio* fake = current();
            ++fake->abortCalls;
            if (!stream)
                return paBadStreamPtr;
            // Aborting twice gets an error the second time and changes nothing.
            if (fake->stopped == 1)
                return paStreamIsStopped;
            fake->active = 0;
            fake->stopped = 1;
            return paNoError;
        };
        functions.closeStream = [](PaStream*) -> PaError {
            FakePortAudio* fake = current();
            // Has to come before closed is set, or each close would count itself as a use after
            // closing.
            fake->noteUse();
            ++fake->closeCalls;
            if (fake->closeResult != paNoError)
                return fake->closeResult;
            // Set before the hook runs, so a call that arrives while onClose is busy already
            // counts as late.
            fake->closed = true;
            if (fake->onClose)
                fake->onClose();
            return paNoError;
        };
        // These three return the values as set, so a test can also put an error code into active
        // or stopped.
        functions.isStreamActive = [](PaStream*) -> PaError { return current()->noteUse(), current()->active; };
        functions.isStreamStopped = [](PaStream*) -> PaError { return current()->noteUse(), current()->stopped; };
        functions.getStreamTime = [](PaStream*) -> PaTime { return current()->noteUse(), current()->streamTime; };
        functions.getLastHostErrorInfo = []() -> const PaHostErrorInfo* { return &current()->hostError; };
    }

    ~FakePortAudio() {
        // The table goes back first, so none of the fake's functions is still installed when
        // current() becomes null.
        media::win32::portAudio() = m_saved;
        current() = nullptr;
    }

    // A copy would not be the object current() points to, yet its destructor would still reset the
    // table.
    FakePortAudio(const FakePortAudio&) = delete;
    FakePortAudio& operator=(const FakePortAudio&) = delete;

    // A host interface of the type with its default devices; returns its index.
    PaHostApiIndex addHostApi(PaHostApiTypeId type, PaDeviceIndex defaultInput, PaDeviceIndex defaultOutput) {
        PaHostApiInfo info = {};
        info.structVersion = 1;
        info.type = type;
        info.name = "fake";
        info.defaultInputDevice = defaultInput;
        info.defaultOutputDevice = defaultOutput;
        hostApis.push_back(info);
        return static_cast<PaHostApiIndex>(hostApis.size() - 1);
    }

    // A device of the host interface; returns its index.
    PaDeviceIndex addDevice(const std::string& name, PaHostApiIndex hostApi, int inputs, int outputs) {
        m_names.push_back(name);
        PaDeviceInfo info = {};
        info.structVersion = 2;
        // The record borrows the characters from m_names. A deque does not move its strings when
        // it grows, so earlier names stay valid.
        info.name = m_names.back().c_str();
        info.hostApi = hostApi;
        info.maxInputChannels = inputs;
        info.maxOutputChannels = outputs;
        // The two latencies differ, so the recorded parameters tell which direction's value was
        // used.
        info.defaultLowInputLatency = 0.01;
        info.defaultLowOutputLatency = 0.02;
        info.defaultSampleRate = 44100;
        devices.push_back(info);
        return static_cast<PaDeviceIndex>(devices.size() - 1);
    }

    // Only the address matters: it is a handle that is not null, and the fake never reads through
    // it.
    PaStream* stream() { return reinterpret_cast<PaStream*>(&m_streamObject); }

    // A vector may move its records as it grows, so add all interfaces before anything keeps a
    // pointer from getHostApiInfo.
    std::vector<PaHostApiInfo> hostApis;
    std::deque<PaDeviceInfo> devices;
    std::function<bool(const PaStreamParameters*, const PaStreamParameters*, double)> accepts =
        [](const PaStreamParameters*, const PaStreamParameters*, double) { return true; };

    PaError initializeResult = paNoError;
    PaError terminateResult = paNoError;
    PaDeviceIndex deviceCountResult = 0; // 0: the number of devices
    PaError openResult = paNoError;
    PaError startResult = paNoError;
    PaError closeResult = paNoError;
    PaHostErrorInfo hostError = {paMME, 0, nullptr};

    int initializeCalls = 0;
    int terminateCalls = 0;
    int formatQueries = 0;
    int openCalls = 0;
    int startCalls = 0;
    int stopCalls = 0;
    int abortCalls = 0;
    int closeCalls = 0;

    PaStreamParameters parameters = {};
    bool openedForInput = false;
    double rate = 0.0;
    unsigned long framesPerBuffer = 0;
    PaStreamFlags flags = 0;
    PaStreamCallback* callback = nullptr;
    void* userData = nullptr;
    // Atomic, so one thread can set them while another asks. The plain members around them have no
    // such protection, so a test must order its accesses itself.
    std::atomic<PaError> active{0};
    std::atomic<PaError> stopped{1};
    std::atomic<PaTime> streamTime{0.0};

    // Run inside openStream, stopStream and a successful closeStream, where
    // PortAudio takes its time.
    std::function<void()> onOpen;
    std::function<void()> onStop;
    std::function<void()> onClose;
    // The stream has been closed and not opened again.
    std::atomic<bool> closed{false};
    // Calls that handed the closed stream to PortAudio.
    std::atomic<int> usesAfterClose{0};

private:
    void noteUse() {
        if (closed)
            ++usesAfterClose;
    }

    // The static inside the function gives every source file that includes this header the same
    // pointer, without a definition elsewhere.
    static FakePortAudio*& current() {
        static FakePortAudio* fake = nullptr;
        return fake;
    }

    media::win32::PortAudioFunctions m_saved;
    std::deque<std::string> m_names;
    int m_streamObject = 0;
};

} // namespace test
} // namespace kivo
