/*
 * Exercises an audio playback device, first against a fake PortAudio and then on a real stream
 * under Wine. With the fake, the test takes the place of the audio thread: it writes bytes into
 * the device's queue, pulls frames through the stream callback and compares what comes out. The
 * fake's clock and call counters show how play, pause, stop and close map onto the stream and what
 * each does to queue, state and elapsed time. Open only creates the stream and play starts it, so
 * their failures are tested apart. The threaded tests check that simultaneous calls leave one
 * consistent stream.
 */
#include "kivo/media/win32/CAudioOutDevice.h"

#include "kivo/media/win32/FakePortAudio.h"
#include "kivo/media/win32/OpenCloseRounds.h"
#include "kivo/CException.h"
#include "kivo/Cast.h"
#include "kivo/TestText.h"
#include "kivo/media/win32/CSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace kivo;
using namespace kivo::media;
using namespace kivo::media::win32;

namespace {

// Catches CException alone; the placeholder marks an action that went through.
std::wstring messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CException& e) {
        return test::wideText(e.getMessage());
    }
    return L"(nothing raised)";
}

class CAudioOutDeviceTest : public testing::Test {
protected:
    CAudioOutDeviceTest() {
        fake.addDevice("Speakers", fake.addHostApi(paMME, paNoDevice, 0), 0, 2);
        device = make<CAudioOutDevice>(&fake.devices[0], 0);
    }

    // One callback of frameCount frames of 16-bit stereo, as PortAudio's thread makes it.
    std::vector<uint8_t> pull(unsigned long frameCount) {
        // A frame is two channels of two bytes, hence the factor 4. The buffer is filled with a
        // value other than 0, so that silence has to be written by the callback and cannot be left
        // over.
        std::vector<uint8_t> output(frameCount * 4, 0xAA);
        // The callback has to go on even with nothing to play, otherwise the stream would end at
        // the first gap in the queue.
        EXPECT_EQ(paContinue, CAudioOutDevice::paStreamCallback(nullptr, output.data(), frameCount, nullptr, 0,
                                                                fake.userData));
        return output;
    }

    // Outlives the device, being declared first, so a stream still open at the end of a test is
    // closed against a living fake.
    test::FakePortAudio fake;
    P<CAudioOutDevice> device;
};

} // namespace

TEST_F(CAudioOutDeviceTest, PlaysTheQueueThenSilence) {
    device->open(make<CAudioFormat>(44100, 16, 2));
    EXPECT_FALSE(fake.openedForInput);
    EXPECT_EQ(0.02, fake.parameters.suggestedLatency);
    EXPECT_EQ(0, fake.startCalls); // open does not start
    std::vector<uint8_t> queued(1000);
    // The values run from 1 to 251 and are never 0, so queued bytes cannot be taken for silence.
    // The period of 251 does not divide evenly into frames, which lets a shifted copy show up.
    for (size_t i = 0; i < queued.size(); ++i)
        queued[i] = static_cast<uint8_t>(i % 251 + 1);
    device->write(queued.data(), static_cast<uint32_t>(queued.size()));
    EXPECT_EQ(1000, device->getBufferedSize());

    // Not playing: silence, and the queue stays.
    EXPECT_EQ(std::vector<uint8_t>(1024, 0), pull(256));
    device->play();
    EXPECT_EQ(1, fake.startCalls);
    std::vector<uint8_t> expected = queued;
    // 256 frames take 1024 bytes: the 1000 queued ones, then 24 of silence.
    expected.resize(1024, 0);
    EXPECT_EQ(expected, pull(256));
    EXPECT_EQ(0, device->getBufferedSize());
    EXPECT_EQ(std::vector<uint8_t>(1024, 0), pull(256));
}

TEST_F(CAudioOutDeviceTest, VolumeScalesWhatIsPlayedNotWhatIsQueued) {
    device->open(make<CAudioFormat>(44100, 16, 2));
    device->setVolume(0.5);
    const int16_t samples[] = {3, -3, 1000, -32768, 7, 9, 11, 13};
    // Sizes are in bytes while the offset counts samples: two writes of four samples each, 16
    // bytes in all.
    device->write(samples, 8);
    device->write(samples + 4, 8);
    device->play();
    std::vector<uint8_t> first = pull(1);
    std::vector<int16_t> played(2);
    memcpy(played.data(), first.data(), 4);
    // 1.5 and -1.5 lose their fraction toward zero.
    EXPECT_EQ((std::vector<int16_t>{1, -1}), played);
    // One frame took 4 of the 16 bytes. The rest is still unscaled, as the volume is applied on
    // the way out.
    EXPECT_EQ(12, device->getBufferedSize());
    // These 12 bytes cross from the first write into the second, so the queue has to join them
    // without a gap. Odd samples again lose their half: 7 becomes 3 and 13 becomes 6.
    std::vector<uint8_t> rest = pull(3);
    std::vector<int16_t> all(6);
    memcpy(all.data(), rest.data(), 12);
    EXPECT_EQ((std::vector<int16_t>{500, -16384, 3, 4, 5, 6}), all);
}

// Walks one device through its states, 0 stopped, 1 playing and 2 paused. The steps build on each
// other, so the counters and the clock carry over from one to the next.
TEST_F(CAudioOutDeviceTest, StateTable) {
    P<CAudioFormat> format = make<CAudioFormat>(44100, 16, 2);
    device->play(); // no stream: nothing
    EXPECT_EQ(0, device->getState());
    std::vector<uint8_t> bytes(5000, 1);
    device->write(bytes.data(), 5000);
    device->stop(); // stopped: keeps the queue
    EXPECT_EQ(5000, device->getBufferedSize());

    device->open(format);
    EXPECT_TRUE(device->isOpened());
    fake.streamTime = 10.0;
    device->play();
    EXPECT_EQ(1, device->getState());
    fake.streamTime = 12.0;
    device->pause();
    EXPECT_EQ(2, device->getState());
    // Pause aborts the stream, whereas stop further down ends it with a regular stop.
    EXPECT_EQ(1, fake.abortCalls);
    EXPECT_EQ(2.0, device->getElapsedTime());
    EXPECT_EQ(5000, device->getBufferedSize());
    fake.streamTime = 20.0;
    // The clock has moved on to 20, but a pause freezes the time at 12 - 10 = 2.
    EXPECT_EQ(2.0, device->getElapsedTime());
    device->play();
    fake.streamTime = 21.0;
    // Played time adds up across the pause: 2 before it and 21 - 20 = 1 since.
    EXPECT_EQ(3.0, device->getElapsedTime());
    device->stop();
    EXPECT_EQ(0, device->getState());
    EXPECT_EQ(1, fake.stopCalls);
    EXPECT_EQ(0.0, device->getElapsedTime());
    // Stopping while playing discards the queue, unlike the stop on the idle device above, which
    // kept it.
    EXPECT_EQ(0, device->getBufferedSize());

    // Pausing a stopped stream is refused by PortAudio, with the state at 2.
    EXPECT_EQ(L"Stream is stopped (-9983)", messageOf([&] { device->pause(); }));
    EXPECT_EQ(2, device->getState());
    device->write(bytes.data(), 100);
    device->stop(); // paused: no stream stop, queue emptied
    EXPECT_EQ(1, fake.stopCalls);
    EXPECT_EQ(0, device->getBufferedSize());

    // Closing while paused keeps the state; play then waits for an open.
    device->play();
    device->pause();
    device->close();
    EXPECT_EQ(2, device->getState());
    EXPECT_FALSE(device->isOpened());
    EXPECT_FALSE(device->getAudioFormat());
    // Remembered because earlier plays have already raised the count; what matters is that the
    // next one adds nothing.
    const int starts = fake.startCalls;
    device->play();
    EXPECT_EQ(starts, fake.startCalls);
    EXPECT_EQ(2, device->getState());
}

TEST_F(CAudioOutDeviceTest, CloseWhilePlayingStopsFirst) {
    device->open(make<CAudioFormat>(44100, 16, 2));
    device->play();
    device->close();
    EXPECT_EQ(0, device->getState());
    EXPECT_EQ(1, fake.stopCalls);
    EXPECT_EQ(1, fake.closeCalls);
    // A second close finds no stream and must not hand PortAudio the old one again.
    device->close();
    EXPECT_EQ(1, fake.closeCalls);
}

// No callback may run on a destroyed device: a running stream is aborted,
// then closed, before the device goes.
TEST_F(CAudioOutDeviceTest, DestroyingAnOpenDeviceEndsItsStreamFirst) {
    struct Case {
        const char* name;
        bool play;
        int aborts;
    };
    const Case cases[] = {{"playing", true, 1}, {"open, not playing", false, 0}};
    for (const Case& c : cases) {
        // The fake is shared by the cases, so its counters start again for each.
        fake.abortCalls = 0;
        fake.closeCalls = 0;
        device = make<CAudioOutDevice>(&fake.devices[0], 0);
        device->open(make<CAudioFormat>(44100, 16, 2));
        if (c.play)
            device->play();
        // Drops the last reference, so the device is destroyed here with its stream still open.
        device = nullptr;
        EXPECT_EQ(c.aborts, fake.abortCalls) << c.name;
        EXPECT_EQ(1, fake.closeCalls) << c.name;
    }
}

TEST_F(CAudioOutDeviceTest, WritesBeyondTheQueuesLimitAreRefused) {
    const char byte = 1;
    EXPECT_EQ(L"(nothing raised)", messageOf([&] { device->write(&byte, 1); }));
    // 0x80000000 is 2147483648, one more than a signed 32-bit size can hold. Only one byte lies
    // behind the pointer, so the refusal has to come before anything is copied. The byte queued
    // earlier survives it.
    EXPECT_NE(L"(nothing raised)", messageOf([&] { device->write(&byte, 0x80000000u); }));
    EXPECT_EQ(1, device->getBufferedSize());
}

TEST_F(CAudioOutDeviceTest, OpenFailures) {
    EXPECT_EQ(L"20 Bits are not supported", messageOf([&] { device->open(make<CAudioFormat>(44100, 20, 2)); }));
    // The refused format is kept, although no stream was opened with it.
    EXPECT_EQ(20, device->getAudioFormat()->getBits());
    fake.openResult = paInvalidChannelCount;
    EXPECT_EQ(L"Invalid number of channels (-9998)", messageOf([&] { device->open(make<CAudioFormat>(44100, 16, 9)); }));
    EXPECT_FALSE(device->isOpened());
    fake.openResult = paNoError;
    fake.startResult = paDeviceUnavailable;
    // Succeeds despite the start error set above, because open does not start the stream. The
    // error surfaces in play, which leaves the state at 1.
    device->open(make<CAudioFormat>(44100, 16, 2));
    EXPECT_EQ(L"Device unavailable (-9985)", messageOf([&] { device->play(); }));
    EXPECT_EQ(1, device->getState());
}

// A second open while the first is still opening waits for it and then
// finds the device open: one stream, not two.
TEST_F(CAudioOutDeviceTest, TwoOpensAtOnceOpenOneStream) {
    std::promise<void> openingPromise;
    std::future<void> opening = openingPromise.get_future();
    fake.onOpen = [&] {
        // Signals for the first open alone. Were a second stream opened, setting the promise again
        // would raise and hide the real failure, the count of 2.
        if (fake.openCalls == 1) {
            openingPromise.set_value();
            // Keeps the first open busy long enough for the other thread's open to arrive in the
            // middle of it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    };
    P<CAudioFormat> format = make<CAudioFormat>(44100, 16, 2);
    std::thread first([&] { device->open(format); });
    opening.wait();
    device->open(format);
    first.join();
    EXPECT_EQ(1, fake.openCalls);
    EXPECT_TRUE(device->isOpened());
    device->close();
    EXPECT_EQ(1, fake.closeCalls);
}

// Against Wine's ALSA null device: the default output device in 16-bit stereo.
class CAudioOutDeviceRealTest : public testing::Test {
protected:
    void SetUp() override {
        system = make<CSystem>();
        P<IAudioOutDevice> found = system->getAudioOutSystemDefault();
        if (!found)
            GTEST_SKIP() << "Wine shows no output device here";
        // The system is used just to find the index; the tests then build their own device of the
        // concrete class from it.
        const int32_t index = found->getDeviceIndex();
        device = make<CAudioOutDevice>(realPortAudio().getDeviceInfo(index), index);
        format = device->findBestFittingAudioFormat(44100, 2, 2);
        ASSERT_TRUE(format);
    }

    P<CSystem> system;
    P<CAudioOutDevice> device;
    P<CAudioFormat> format;
};

TEST_F(CAudioOutDeviceRealTest, PlaysTheQueueOnARealStream) {
    device->open(format);
    std::vector<uint8_t> bytes(4 * 4410, 0);
    device->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    device->play();
    // Waits at most about ten seconds for the stream to drain the queue, so a stream that does not
    // call back fails the check below instead of hanging.
    for (int i = 0; i < 1000 && device->getBufferedSize() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0, device->getBufferedSize());
    device->stop();
    device->close();
    EXPECT_FALSE(device->isOpened());
}

// Four threads ask about the device, play, pause and stop it while a fifth
// opens and closes it 2,000 times.
TEST_F(CAudioOutDeviceRealTest, QuestionsAndPlayingFromOtherThreadsWhileOneOpensAndCloses) {
    std::atomic<bool> done{false};
    std::vector<std::thread> others;
    for (int i = 0; i < 4; ++i) {
        others.emplace_back([&, i] {
            const uint8_t silence[64] = {};
            while (!done) {
                // Pausing or playing a device that is not open may be refused.
                try {
                    // Each thread repeats one kind of call, so opening and closing meet every
                    // transition. The stops also empty the queue that thread 1 keeps filling.
                    switch (i) {
                    case 0:
                        device->isOpened();
                        device->getElapsedTime();
                        break;
                    case 1:
                        device->write(silence, sizeof silence);
                        device->play();
                        break;
                    case 2:
                        device->pause();
                        break;
                    default:
                        device->stop();
                        break;
                    }
                } catch (const CException&) {
                }
            }
        });
    }
    EXPECT_NO_THROW(test::openAndCloseWhileOthersRun(*device, format, 2000, done, others));
    EXPECT_FALSE(device->isOpened());
}
