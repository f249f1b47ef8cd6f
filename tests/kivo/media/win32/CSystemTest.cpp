/*
 * Runs CSystem and the input and output devices it lists against a FakePortAudio, and checks
 * lists, defaults, identity texts, refreshes and failures. Where a test makes both, the fake comes
 * first and the system second, so that the system's start and, in reverse order of destruction,
 * its stop both reach the fake. Between calls the tests change the fake's results or records, and
 * read its counters to see what got through to PortAudio. The last test makes no fake, so it runs
 * on the functions really installed and skips when no device is listed.
 */
#include "kivo/media/win32/CSystem.h"

#include "kivo/media/win32/FakePortAudio.h"
#include "kivo/TestText.h"
#include "kivo/Cast.h"
#include "kivo/media/CMediaException.h"
#include "kivo/media/win32/CAudioInDevice.h"
#include "kivo/media/win32/CAudioOutDevice.h"
#include "kivo/media/win32/CPortaudioException.h"
#include "kivo/media/win32/IWin32AudioDevice.h"
#include "kivo/media/win32/MediaAPI.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kivo;
using namespace kivo::media;
using namespace kivo::media::win32;

namespace {

// Keeps the list's order, so one comparison checks both which devices were listed and in what
// order.
std::vector<int32_t> indexesOf(const P<IArray>& devices) {
    std::vector<int32_t> indexes;
    for (int32_t i = 0; i < devices->getCount(); ++i)
        indexes.push_back(cast<IAudioDevice>(devices->get(i))->getDeviceIndex());
    return indexes;
}

// Only a CException is turned into text; anything else goes on to the test framework and fails the
// test. The fallback text makes a missing exception show up as a plain mismatch of messages.
std::wstring messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CException& e) {
        return test::wideText(e.getMessage());
    }
    return L"(nothing raised)";
}

} // namespace

TEST(AudioSystemTest, ListsEachDirectionsDevicesInPortAudioOrder) {
    test::FakePortAudio fake;
    PaHostApiIndex mme = fake.addHostApi(paMME, 0, 1);
    fake.addDevice("in", mme, 2, 0);
    fake.addDevice("out", mme, 0, 2);
    fake.addDevice("both", mme, 1, 2);
    P<CSystem> system = make<CSystem>();
    // Device 2 has one input and two output channels, so its index stands in both lists.
    EXPECT_EQ((std::vector<int32_t>{0, 2}), indexesOf(system->getAudioInDevices()));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), indexesOf(system->getAudioOutDevices()));
    EXPECT_TRUE(cast<CAudioInDevice>(system->getAudioInDevices()->get(1)));
    EXPECT_TRUE(cast<CAudioOutDevice>(system->getAudioOutDevices()->get(1)));
    // One PortAudio device with both directions is still two objects, one for each direction.
    EXPECT_NE(system->getAudioInDevices()->get(1), system->getAudioOutDevices()->get(1));
    // Asking again gives the same array: the list is kept, not built anew for each call.
    EXPECT_EQ(system->getAudioInDevices().get(), system->getAudioInDevices().get());
}

TEST(AudioSystemTest, StartsPortAudioWhenMadeAndStopsItWhenDestroyed) {
    test::FakePortAudio fake;
    {
        // The inner scope drops the only reference held here, so the system is gone before
        // terminateCalls is read.
        P<CSystem> system = make<CSystem>();
        EXPECT_EQ(1, fake.initializeCalls);
        EXPECT_EQ(0, fake.terminateCalls);
    }
    EXPECT_EQ(1, fake.terminateCalls);
    // A failed start has to leave the constructor as an exception whose message is PortAudio's
    // text with the code in parentheses.
    fake.initializeResult = paInsufficientMemory;
    EXPECT_EQ(L"Insufficient memory (-9992)", messageOf([] { make<CSystem>(); }));
}

TEST(AudioSystemTest, CountFailuresRaiseAndMinusOneMeansNoDevices) {
    test::FakePortAudio fake;
    P<CSystem> system = make<CSystem>();
    // A nonzero deviceCountResult replaces the number of devices. Of the two negative counts tried
    // here, -1 gives an empty list.
    fake.deviceCountResult = -1;
    EXPECT_EQ(0, system->getAudioInDevices()->getCount());
    // This code is negative as well, but raises. The output list is used for it because it has not
    // been asked for yet, so the count has to be read.
    fake.deviceCountResult = paNotInitialized;
    EXPECT_EQ(L"PortAudio not initialized (-10000)", messageOf([&] { system->getAudioOutDevices(); }));
}

TEST(AudioSystemTest, ADeviceOfAnotherHostInterfaceEndsTheListKeepingThoseBefore) {
    test::FakePortAudio fake;
    PaHostApiIndex mme = fake.addHostApi(paMME, 0, 0);
    PaHostApiIndex asio = fake.addHostApi(paASIO, 0, 0);
    fake.addDevice("first", mme, 1, 0);
    fake.addDevice("asio", asio, 1, 0);
    fake.addDevice("third", mme, 1, 0);
    P<CSystem> system = make<CSystem>();
    // The loop over the devices stops at index 1, whose interface has no media api. Index 2 is
    // never listed, although its own interface would do.
    EXPECT_EQ(L"Could not get media api from host hostapi", messageOf([&] { system->getAudioInDevices(); }));
    // The second call does not raise: it returns the list the first call left behind, which holds
    // just device 0.
    EXPECT_EQ((std::vector<int32_t>{0}), indexesOf(system->getAudioInDevices()));
}

TEST(AudioSystemTest, ADeviceWithoutHostInformationFailsToBeMade) {
    test::FakePortAudio fake;
    fake.addHostApi(paMME, 0, 0);
    fake.addDevice("lost", 0, 1, 0);
    // Every lookup of the interface answers, but its record is gone.
    auto saved = portAudio().getHostApiInfo;
    // Replaces one function on top of the fake. The others still answer, so looking up the index
    // by type goes on finding interface 0.
    portAudio().getHostApiInfo = [](PaHostApiIndex) -> const PaHostApiInfo* { return nullptr; };
    // The device is made straight from the fake's record, as no CSystem is needed to reach the
    // host lookup.
    EXPECT_EQ(L"Could not retrieve host info",
              messageOf([&] { make<CAudioInDevice>(&fake.devices[0], 0); }));
    // Gives the fake its own function back; the fake's destructor later restores the whole table.
    portAudio().getHostApiInfo = saved;
}

TEST(AudioSystemTest, TheSystemDefaultIsTheLastDefaultDeviceWithFormats) {
    test::FakePortAudio fake;
    // The default inputs are devices 1, 2 and 3, one for each interface, and no interface has a
    // default output.
    PaHostApiIndex mme = fake.addHostApi(paMME, 1, paNoDevice);
    PaHostApiIndex ds = fake.addHostApi(paDirectSound, 2, paNoDevice);
    PaHostApiIndex wasapi = fake.addHostApi(paWASAPI, 3, paNoDevice);
    fake.addDevice("plain", mme, 2, 0);
    fake.addDevice("mme default", mme, 2, 0);
    fake.addDevice("ds default without formats", ds, 2, 0);
    fake.addDevice("wasapi default", wasapi, 2, 0);
    fake.addDevice("after", wasapi, 2, 0);
    // Reads input without a null check, which works because no device here has output channels and
    // so none is probed for output.
    fake.accepts = [](const PaStreamParameters* input, const PaStreamParameters*, double) {
        return input->device != 2;
    };
    P<CSystem> system = make<CSystem>();
    P<IAudioInDevice> found = system->getAudioInSystemDefault();
    ASSERT_TRUE(found);
    // Devices 1 and 3 are defaults with formats, and the later one wins. Device 2 is a default
    // without formats, and device 4 has formats but is no default.
    EXPECT_EQ(3, found->getDeviceIndex());
    EXPECT_FALSE(system->getAudioOutSystemDefault());

    // Now device 3 loses its formats, leaving 1 and 2, so the answer moves back to 2.
    fake.accepts = [](const PaStreamParameters* input, const PaStreamParameters*, double) {
        return input->device == 1 || input->device == 2;
    };
    // New device objects come from the refresh, so the next answer does not rest on anything the
    // earlier ones found out.
    system->refresh();
    found = system->getAudioInSystemDefault();
    ASSERT_TRUE(found);
    EXPECT_EQ(2, found->getDeviceIndex());
}

TEST(AudioSystemTest, DevicesTellTheirIdentity) {
    test::FakePortAudio fake;
    fake.addHostApi(paMME, paNoDevice, 1);
    fake.addHostApi(paDirectSound, 2, 2);
    PaHostApiIndex wasapi = fake.addHostApi(paWASAPI, 3, paNoDevice);
    fake.addDevice("Line", 0, 1, 0);
    fake.addDevice("Speakers", 0, 0, 2);
    // The name is seven bytes long, of which the second and third are one letter in UTF-8.
    // Decoding it one way or the other therefore gives six or seven characters.
    fake.addDevice("M\xC3\xBCller", 1, 1, 2);
    fake.addDevice("Mic", wasapi, 2, 0);
    P<CSystem> system = make<CSystem>();
    // The inputs are devices 0, 2 and 3 and the outputs 1 and 2, so a position in a list is not
    // the device's index.
    P<IArray> inputs = system->getAudioInDevices();
    P<IArray> outputs = system->getAudioOutDevices();
    ASSERT_EQ(3, inputs->getCount());
    ASSERT_EQ(2, outputs->getCount());

    EXPECT_EQ(L"ID: 3 - Mic (Max. channels: 2 API: WASAPI) [DEFAULT]", test::wideText(inputs->get(2)->toString()));
    EXPECT_EQ(L"ID: 0 - Line (Max. channels: 1 API: MMSystem)", test::wideText(inputs->get(0)->toString()));
    EXPECT_EQ(L"ID: 1 - Speakers (Max. channels: 2 API: MMSystem) [DEFAULT]",
              test::wideText(outputs->get(0)->toString()));

    // The rows hold plain pointers, so the two arrays above must stay alive while the table is
    // used.
    const struct {
        IBase* device;
        int32_t mediaApi;
        bool isDefault;
    } cases[] = {{inputs->get(0), kMediaApiMME, false},
                 {inputs->get(1), kMediaApiDirectSound, true},
                 {inputs->get(2), kMediaApiWASAPI, true},
                 {outputs->get(0), kMediaApiMME, true},
                 {outputs->get(1), kMediaApiDirectSound, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.mediaApi, cast<IWin32AudioDevice>(c.device)->getMediaAPI()) << test::wideText(c.device->toString());
        EXPECT_EQ(c.isDefault, cast<IAudioDevice>(c.device)->isSystemDefault()) << test::wideText(c.device->toString());
    }
    // Input names are UTF-8; output names are code-page text, byte by byte.
    EXPECT_EQ(L"M\u00FCller", test::wideText(cast<IAudioDevice>(inputs->get(1))->getName()));
    EXPECT_EQ(test::wideText(String::fromCodePage("M\xC3\xBCller")),
              test::wideText(cast<IAudioDevice>(outputs->get(1))->getName()));
    // Seven characters show that each byte became one of its own.
    EXPECT_EQ(7u, test::wideText(cast<IAudioDevice>(outputs->get(1))->getName()).size());
}

TEST(AudioSystemTest, MediaApiNames) {
    EXPECT_EQ(L"MMSystem", test::wideText(getMediaAPIName(0)));
    EXPECT_EQ(L"DirectShow", test::wideText(getMediaAPIName(1)));
    EXPECT_EQ(L"WASAPI", test::wideText(getMediaAPIName(2)));
    // Numbers on either side of the known range 0 to 2 get a fixed text instead of an exception.
    EXPECT_EQ(L"UNKNOWN", test::wideText(getMediaAPIName(3)));
    EXPECT_EQ(L"UNKNOWN", test::wideText(getMediaAPIName(-1)));
}

TEST(AudioSystemTest, RefreshBuildsNewDevicesAndEarlierOnesRefuseStreamsAndProbes) {
    test::FakePortAudio fake;
    fake.addDevice("Mic", fake.addHostApi(paMME, 0, 0), 2, 2);
    P<CSystem> system = make<CSystem>();
    P<IAudioInDevice> before = cast<IAudioInDevice>(system->getAudioInDevices()->get(0));
    P<IAudioOutDevice> outBefore = cast<IAudioOutDevice>(system->getAudioOutDevices()->get(0));
    // Refreshing stops PortAudio once and starts it again. With the start made by the constructor,
    // that is one terminate and two initialize calls.
    system->refresh();
    EXPECT_EQ(1, fake.terminateCalls);
    EXPECT_EQ(2, fake.initializeCalls);
    // The record PortAudio freed is not read again: the device kept a copy.
    fake.devices[0].name = "freed";
    fake.devices[0].maxInputChannels = 99;
    P<IAudioInDevice> after = cast<IAudioInDevice>(system->getAudioInDevices()->get(0));
    EXPECT_NE(before.get(), after.get());
    EXPECT_EQ(L"ID: 0 - Mic (Max. channels: 2 API: MMSystem) [DEFAULT]", test::wideText(before->toString()));

    // Both counters are read after the refresh. That they have not moved further down shows that
    // the earlier devices refuse by themselves, before any call to PortAudio.
    const int queries = fake.formatQueries;
    const int opens = fake.openCalls;
    P<CAudioFormat> format = make<CAudioFormat>(44100, 16, 2);
    const std::wstring stale = L"The audio device was listed before the audio system was last refreshed";
    EXPECT_EQ(stale, messageOf([&] { before->getSupportedAudioFormats(); }));
    EXPECT_EQ(stale, messageOf([&] { before->open(format); }));
    EXPECT_EQ(stale, messageOf([&] { outBefore->open(format); }));
    // A refused open must not leave the device half opened.
    EXPECT_FALSE(before->isOpened());
    EXPECT_FALSE(outBefore->isOpened());
    EXPECT_EQ(queries, fake.formatQueries);
    EXPECT_EQ(opens, fake.openCalls);
    // The refusal belongs to the earlier objects only; the device listed after the refresh can
    // still be probed.
    EXPECT_GT(after->getSupportedAudioFormats()->getCount(), 0);
}

TEST(AudioSystemTest, AStreamOpenBeforeARefreshIsNotTouchedAgain) {
    test::FakePortAudio fake;
    fake.addDevice("Mic", fake.addHostApi(paMME, 0, 0), 2, 0);
    P<CSystem> system = make<CSystem>();
    P<IAudioInDevice> device = cast<IAudioInDevice>(system->getAudioInDevices()->get(0));
    device->open(make<CAudioFormat>(44100, 16, 2));
    // The clock stands at 2 when recording starts and is set to 7 after the refresh, so a device
    // that still asked it would report 5 seconds.
    fake.streamTime = 2.0;
    device->startRecording();
    system->refresh();
    // Taken after the refresh, so a close made by the refresh itself is not counted against the
    // device.
    const int closes = fake.closeCalls;
    fake.streamTime = 7.0;
    EXPECT_FALSE(device->isOpened());
    // Neither the stream's clock (5) nor a time before the start (-2).
    EXPECT_EQ(0.0, device->getElapsedTime());
    // Closing still resets the device's own state and drops its format, though it must not hand
    // the stream to PortAudio.
    device->close();
    EXPECT_EQ(0, device->getState());
    EXPECT_FALSE(device->getAudioFormat());
    // Releases the device, so that its destruction is covered by the count of closes too.
    device = nullptr;
    EXPECT_EQ(closes, fake.closeCalls);
}

TEST(AudioSystemTest, RefreshFailuresRaise) {
    test::FakePortAudio fake;
    P<CSystem> system = make<CSystem>();
    fake.terminateResult = paInternalError;
    EXPECT_EQ(L"Internal PortAudio error (-9986)", messageOf([&] { system->refresh(); }));
    // Terminate has to succeed again, so that the next failure can only come from initialize.
    fake.terminateResult = paNoError;
    fake.initializeResult = paInsufficientMemory;
    EXPECT_EQ(L"Insufficient memory (-9992)", messageOf([&] { system->refresh(); }));
    fake.initializeResult = paNoError;
}

// Against Wine's sound drivers: with ALSA's null device there are devices
// on each of the three interfaces; without a sound device there are none.
TEST(AudioSystemRealTest, ListsWinesDevicesWithDescriptions) {
    P<CSystem> system = make<CSystem>();
    P<IArray> inputs = system->getAudioInDevices();
    P<IArray> outputs = system->getAudioOutDevices();
    // Without any device there can be no default either, which is checked before the rest is
    // skipped.
    if (inputs->getCount() == 0 && outputs->getCount() == 0) {
        EXPECT_FALSE(system->getAudioInSystemDefault());
        GTEST_SKIP() << "Wine shows no sound device here";
    }
    bool apis[3] = {false, false, false};
    for (int32_t i = 0; i < inputs->getCount(); ++i) {
        IWin32AudioDevice* device = cast<IWin32AudioDevice>(inputs->get(i));
        ASSERT_TRUE(device);
        // The media API number serves as the array index, so it must lie between 0 and 2.
        apis[device->getMediaAPI()] = true;
        EXPECT_EQ(0u, test::wideText(device->toString()).find(L"ID: ")) << test::wideText(device->toString());
    }
    EXPECT_TRUE(apis[0] && apis[1] && apis[2]);
    P<IAudioInDevice> byDefault = system->getAudioInSystemDefault();
    ASSERT_TRUE(byDefault);
    EXPECT_TRUE(byDefault->isSystemDefault());
    P<CAudioFormat> format = byDefault->findBestFittingAudioFormat(44100, 2, 2);
    ASSERT_TRUE(format);
    EXPECT_EQ(L"Sample Rate: 44100 Channel: 2 Bits: 16", test::wideText(format->toString()));
    EXPECT_TRUE(system->getAudioOutSystemDefault());
    // The arrays fetched before the refresh are still held, so the last line compares the earlier
    // count with that of a newly built list.
    system->refresh();
    EXPECT_EQ(inputs->getCount(), system->getAudioInDevices()->getCount());
}
