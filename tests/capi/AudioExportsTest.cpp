// The audio exports as a host sees them through kivo.dll. Under the test
// wrapper Wine's ALSA driver shows ALSA's null device, whose streams open and
// call back; without a sound device the device tests skip.
#include "capi/HostTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace kivo::test;

namespace {

// Whether any handle-taking export with this handle gives its failure value and no last error.
void expectEveryDeviceExportRefuses(KIVO_HANDLE handle, const char* what) {
    // The helper runs for several kinds of handle, so the trace puts the kind into each failure
    // message.
    SCOPED_TRACE(what);
    // A lambda returns true when its export gave the expected failure value. The last five exports
    // give nothing to compare, so their lambdas just return true and only the last error tells
    // whether they refused quietly.
    const struct {
        const char* name;
        std::function<bool()> refuses;
    } cases[] = {
        {"GetName", [&] { return KIVO_MEDIA_AudioInDevice_GetName(handle) == nullptr; }},
        {"GetMediaAPI", [&] { return KIVO_MEDIA_AudioInDevice_GetMediaAPI(handle) == -1; }},
        {"FindBestFittingAudioFormat",
         [&] { return KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(handle, 44100, 2, 2) == nullptr; }},
        {"IsOpened", [&] { return KIVO_MEDIA_AudioInDevice_IsOpened(handle) == 0; }},
        {"GetState", [&] { return KIVO_MEDIA_AudioInDevice_GetState(handle) == -1; }},
        {"GetVolume", [&] { return KIVO_MEDIA_AudioInDevice_GetVolume(handle) == -1.0; }},
        {"Open", [&] { KIVO_MEDIA_AudioInDevice_Open(handle, handle); return true; }},
        {"Close", [&] { KIVO_MEDIA_AudioInDevice_Close(handle); return true; }},
        {"StartRecording", [&] { KIVO_MEDIA_AudioInDevice_StartRecording(handle); return true; }},
        {"StopRecording", [&] { KIVO_MEDIA_AudioInDevice_StopRecording(handle); return true; }},
        {"SetVolume", [&] { KIVO_MEDIA_AudioInDevice_SetVolume(handle, 2.0); return true; }},
    };
    // The last error is read straight after each call, because the next export clears it. The name
    // in the message tells which row failed.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.refuses()) << c.name;
        EXPECT_TRUE(hasNoLastError()) << c.name;
    }
}

// The three format getters answer -1 for a handle that is no format. Null, a memory block and a
// live audio device are passed in here, so the refusal has to depend on the object's type and not
// just on null.
void expectEveryFormatExportRefuses(KIVO_HANDLE handle, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(-1, KIVO_MEDIA_AudioFormat_GetSampleRate(handle));
    EXPECT_EQ(-1, KIVO_MEDIA_AudioFormat_GetBits(handle));
    EXPECT_EQ(-1, KIVO_MEDIA_AudioFormat_GetChannels(handle));
    EXPECT_TRUE(hasNoLastError());
}

// Polls every 10 ms for at most 500 rounds, about five seconds, and ends early once the condition
// holds. The condition is evaluated again for the return value, so it has to be repeatable and
// stay true once reached.
bool waitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i)
        Sleep(10);
    return condition();
}

// Fixture for tests that need at least one input device. A fatal failure or a skip in SetUp keeps
// the test body from running, so the bodies can use index 0 without checking the count.
class AudioDevices : public ::testing::Test {
protected:
    void SetUp() override {
        count = KIVO_MEDIA_System_GetAudioInDeviceCount();
        ASSERT_GE(count, 0);
        if (count == 0)
            GTEST_SKIP() << "Wine shows no audio input device here";
    }
    // Runs after the test body has returned, so the Handle locals of the body are already
    // destroyed when the global instances go.
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    // Valid device indexes run from 0 to count - 1.
    int count = 0;
};

} // namespace

// Two ways a handle can be wrong: no object at all, and a live object of another type.
TEST(AudioExports, NullAndForeignHandlesGiveTheFailureValuesWithoutALastError) {
    expectEveryDeviceExportRefuses(nullptr, "null handle");
    expectEveryFormatExportRefuses(nullptr, "null handle");
    Handle block(KIVO_MemoryBlock_create());
    // Without this check a failed creation would silently repeat the null case under the name of a
    // memory block.
    ASSERT_NE(nullptr, block.get());
    expectEveryDeviceExportRefuses(block.get(), "memory block");
    expectEveryFormatExportRefuses(block.get(), "memory block");
    KIVO_CleanupGlobalInstances();
}

// Needs no device, so it runs without the fixture. With an empty list, index 0 is already outside
// it.
TEST(AudioExports, IndexesOutsideTheListGiveNoDevice) {
    const int count = KIVO_MEDIA_System_GetAudioInDeviceCount();
    ASSERT_GE(count, 0);
    EXPECT_EQ(nullptr, KIVO_MEDIA_System_GetAudioIn(-1));
    // The count itself is the first index past the end: with three devices, 0 to 2 are valid and 3
    // must give null.
    EXPECT_EQ(nullptr, KIVO_MEDIA_System_GetAudioIn(count));
    EXPECT_TRUE(hasNoLastError());
    // Only an empty list settles what the system default must be, so the null answer is expected
    // in that case alone.
    if (count == 0)
        EXPECT_EQ(nullptr, KIVO_MEDIA_System_GetAudioInSystemDefault());
    KIVO_CleanupGlobalInstances();
}

TEST_F(AudioDevices, ListsNamedDevicesOfTheThreeInterfaces) {
    // One flag for each interface number, 0 to 2. The two range assertions below come before the
    // number is used as an index, so an unexpected value ends the test instead of writing past the
    // array.
    bool apis[3] = {false, false, false};
    for (int i = 0; i < count; ++i) {
        Handle device(KIVO_MEDIA_System_GetAudioIn(i));
        ASSERT_NE(nullptr, device.get());
        const int api = KIVO_MEDIA_AudioInDevice_GetMediaAPI(device.get());
        ASSERT_GE(api, 0);
        ASSERT_LE(api, 2);
        apis[api] = true;
        EXPECT_FALSE(takeHandleText(KIVO_MEDIA_AudioInDevice_GetName(device.get())).empty());
        // The device is valid here, but it is of the wrong type for the format getters.
        expectEveryFormatExportRefuses(device.get(), "device handle as format");
    }
    // Each of the three interfaces has to contribute at least one device. A list from a single
    // interface fails, however long it is.
    EXPECT_TRUE(apis[0] && apis[1] && apis[2]);
    Handle byDefault(KIVO_MEDIA_System_GetAudioInSystemDefault());
    EXPECT_NE(nullptr, byDefault.get());
}

TEST_F(AudioDevices, OpensRecordsWithGainAndClosesThroughTheExports) {
    Handle device(KIVO_MEDIA_System_GetAudioInSystemDefault());
    ASSERT_NE(nullptr, device.get());
    // The request 44100, 2, 2 must come back as 44100 samples per second, 16 bits and 2 channels.
    // This is settled before the format is used to open the stream.
    Handle format(KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(device.get(), 44100, 2, 2));
    ASSERT_NE(nullptr, format.get());
    EXPECT_EQ(44100, KIVO_MEDIA_AudioFormat_GetSampleRate(format.get()));
    EXPECT_EQ(16, KIVO_MEDIA_AudioFormat_GetBits(format.get()));
    EXPECT_EQ(2, KIVO_MEDIA_AudioFormat_GetChannels(format.get()));
    Handle narrow(KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(device.get(), 8000, 1, 1));
    ASSERT_NE(nullptr, narrow.get());

    // A format handle is no device.
    KIVO_MEDIA_AudioInDevice_Open(format.get(), format.get());
    EXPECT_EQ(-1, KIVO_MEDIA_AudioInDevice_GetState(format.get()));
    EXPECT_TRUE(hasNoLastError());

    // A device that nobody has opened reports closed and a gain of 1.0. The gain can be set before
    // opening; 1.0 and 2.5 are exact in binary, so comparing the doubles for equality is sound.
    EXPECT_EQ(0, KIVO_MEDIA_AudioInDevice_IsOpened(device.get()));
    EXPECT_EQ(1.0, KIVO_MEDIA_AudioInDevice_GetVolume(device.get()));
    KIVO_MEDIA_AudioInDevice_SetVolume(device.get(), 2.5);
    EXPECT_EQ(2.5, KIVO_MEDIA_AudioInDevice_GetVolume(device.get()));
    KIVO_MEDIA_AudioInDevice_Open(device.get(), format.get());
    EXPECT_TRUE(hasNoLastError()) << takeText(KIVO_GetLastErrorMessage());
    // The open state is polled instead of read once, so a stream that needs a moment to start does
    // not fail the test.
    EXPECT_TRUE(waitUntil([&] { return KIVO_MEDIA_AudioInDevice_IsOpened(device.get()) == 1; }));
    // The second open keeps the first stream.
    KIVO_MEDIA_AudioInDevice_Open(device.get(), narrow.get());
    EXPECT_EQ(1, KIVO_MEDIA_AudioInDevice_IsOpened(device.get()));

    KIVO_MEDIA_AudioInDevice_StartRecording(device.get());
    // The state is 1 while recording and 0 otherwise; -1 is kept for handles that are no device.
    EXPECT_EQ(1, KIVO_MEDIA_AudioInDevice_GetState(device.get()));
    // Another handle of the same device sees the same object.
    Handle again(KIVO_MEDIA_System_GetAudioInSystemDefault());
    // The state and the gain were set through the first handle, so reading them here shows that
    // they belong to the device and not to the handle.
    EXPECT_EQ(1, KIVO_MEDIA_AudioInDevice_GetState(again.get()));
    EXPECT_EQ(2.5, KIVO_MEDIA_AudioInDevice_GetVolume(again.get()));
    // Gives the stream time to call back while recording is on; it must still be open afterwards.
    Sleep(200);
    EXPECT_EQ(1, KIVO_MEDIA_AudioInDevice_IsOpened(device.get()));
    KIVO_MEDIA_AudioInDevice_StopRecording(device.get());
    EXPECT_EQ(0, KIVO_MEDIA_AudioInDevice_GetState(device.get()));
    // Recording is on again when Close runs, so the state of 0 below shows that closing also ends
    // recording without a StopRecording.
    KIVO_MEDIA_AudioInDevice_StartRecording(device.get());
    KIVO_MEDIA_AudioInDevice_Close(device.get());
    EXPECT_TRUE(hasNoLastError()) << takeText(KIVO_GetLastErrorMessage());
    EXPECT_EQ(0, KIVO_MEDIA_AudioInDevice_IsOpened(device.get()));
    EXPECT_EQ(0, KIVO_MEDIA_AudioInDevice_GetState(device.get()));
}

// Uses raw handles instead of Handle, because the order of release is what is tested: cleanup
// first, then the format, then the device.
TEST_F(AudioDevices, ReleasingTheLastHandlesOfAnOpenDeviceAtCleanupIsSafe) {
    KIVO_HANDLE device = KIVO_MEDIA_System_GetAudioIn(0);
    KIVO_HANDLE format = KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(device, 44100, 2, 1);
    KIVO_MEDIA_AudioInDevice_Open(device, format);
    KIVO_MEDIA_AudioInDevice_StartRecording(device);
    Sleep(100);
    // The system goes first, then the device, whose stream PortAudio already ended.
    KIVO_CleanupGlobalInstances();
    // The device handle outlives the cleanup and still answers, now as closed. Closing it once
    // more must leave no last error.
    EXPECT_EQ(0, KIVO_MEDIA_AudioInDevice_IsOpened(device));
    KIVO_MEDIA_AudioInDevice_Close(device);
    EXPECT_TRUE(hasNoLastError());
    KIVO_IBase_Release(format);
    // Recording was never stopped explicitly, yet the state is 0. The format is already released
    // at this point, so the device has to answer without the caller's reference to it.
    EXPECT_EQ(0, KIVO_MEDIA_AudioInDevice_GetState(device));
    EXPECT_TRUE(hasNoLastError());
    KIVO_IBase_Release(device);
}

// What a host with several threads does: four ask about the device and switch
// recording while a fifth opens and closes it 2,000 times.
TEST_F(AudioDevices, QuestionsAndStartsFromOtherThreadsWhileOneOpensAndCloses) {
    // WASAPI's streams open and close fastest under Wine.
    int chosen = 0;
    // Keeps the last device whose interface number is 2, or index 0 if there is none.
    for (int i = 0; i < count; ++i) {
        Handle input(KIVO_MEDIA_System_GetAudioIn(i));
        if (KIVO_MEDIA_AudioInDevice_GetMediaAPI(input.get()) == 2)
            chosen = i;
    }
    Handle device(KIVO_MEDIA_System_GetAudioIn(chosen));
    ASSERT_NE(nullptr, device.get());
    Handle format(KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(device.get(), 44100, 2, 1));
    ASSERT_NE(nullptr, format.get());
    // Both are shared by all the threads, hence atomic: the main thread sets the flag once and the
    // askers count up the failures.
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // Each export clears the last error of the one before: each is checked.
    const std::function<void()> calls[] = {
        [&] { KIVO_MEDIA_AudioInDevice_IsOpened(device.get()); },
        [&] { KIVO_MEDIA_AudioInDevice_GetState(device.get()); },
        [&] { KIVO_MEDIA_AudioInDevice_StartRecording(device.get()); },
        [&] { KIVO_MEDIA_AudioInDevice_StopRecording(device.get()); },
    };
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop changes it while the threads run. The
        // other captures are references to locals that live until the threads are joined.
        askers.emplace_back([&, i] {
            // Two threads ask, one starts recording, one starts and stops it.
            const int first = i < 2 ? 0 : 2;
            // The range of calls includes both ends: threads 0 and 1 run calls 0 to 1, thread 2
            // runs only call 2, and thread 3 runs calls 2 to 3.
            const int last = i < 2 ? 1 : i;
            while (!done) {
                for (int call = first; call <= last; ++call) {
                    calls[call]();
                    if (!hasNoLastError())
                        ++failures;
                }
            }
        });
    }
    // Only the main thread touches this counter, so a plain int is enough.
    int failedRounds = 0;
    for (int round = 0; round < 2000; ++round) {
        KIVO_MEDIA_AudioInDevice_Open(device.get(), format.get());
        KIVO_MEDIA_AudioInDevice_Close(device.get());
        if (!hasNoLastError())
            ++failedRounds;
    }
    // Has to come before the joins, since the askers loop until they see it.
    done = true;
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_EQ(0, failedRounds);
    EXPECT_EQ(0, failures);
    // Holds although the askers kept starting recording up to the end: starting does not reopen a
    // closed device.
    EXPECT_EQ(0, KIVO_MEDIA_AudioInDevice_IsOpened(device.get()));
}
