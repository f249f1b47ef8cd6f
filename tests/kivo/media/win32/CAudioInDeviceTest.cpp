/*
 * Exercises an audio recording device in two settings: against a fake PortAudio whose results,
 * clock and hooks the test sets, and against the real library running under Wine. In the fake
 * setting no audio thread exists; the test calls the stream callback itself with the user data
 * that open handed over, so a delivery needs an earlier open. The real setting covers what needs a
 * live callback thread: closing, destroying and changing listeners while buffers arrive. Promises
 * and sleeps steer the threads into the critical moment, and bounded waits turn most deadlocks
 * into failures. The harshest listener test runs in a child program started by the last test.
 */
#include "kivo/media/win32/CAudioInDevice.h"

#include "ChildTestRun.h"
#include "kivo/media/win32/AudioListenerProbe.h"
#include "kivo/media/win32/FakePortAudio.h"
#include "kivo/media/win32/OpenCloseRounds.h"
#include "kivo/CException.h"
#include "kivo/Cast.h"
#include "kivo/TestText.h"
#include "kivo/media/win32/CSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <thread>
#include <vector>

using namespace kivo;
using namespace kivo::media;
using namespace kivo::media::win32;
using test::AudioListenerProbe;

namespace {

// Turns the outcome into text, so that one comparison covers both the raising and the wording. An
// action that succeeds gives the placeholder, and an exception other than CException passes
// through to the test framework.
std::wstring messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CException& e) {
        return test::wideText(e.getMessage());
    }
    return L"(nothing raised)";
}

class CAudioInDeviceTest : public testing::Test {
protected:
    CAudioInDeviceTest() {
        fake.addDevice("Mic", fake.addHostApi(paMME, 0, paNoDevice), 4, 0);
        device = make<CAudioInDevice>(&fake.devices[0], 0);
    }

    // One callback over the samples, as PortAudio's thread makes it.
    int deliver(std::vector<int16_t>& samples, int32_t channels) {
        // PortAudio counts frames, not samples: four samples in two channels are two frames. The
        // buffer is passed without a copy, so a test can see afterwards whether the device changed
        // it.
        return CAudioInDevice::paStreamCallback(samples.data(), nullptr, samples.size() / channels, nullptr, 0,
                                                fake.userData);
    }

    // Declared before the device and so destroyed after it: what the device still asks of
    // PortAudio while it is destroyed finds the fake alive.
    test::FakePortAudio fake;
    P<CAudioInDevice> device;
};

} // namespace

TEST_F(CAudioInDeviceTest, OpensAndStartsAStreamInTheFormatAndCloseEndsIt) {
    P<CAudioFormat> format = make<CAudioFormat>(44100, 16, 2);
    device->open(format);
    EXPECT_TRUE(device->isOpened());
    // Pointers are compared, because the device keeps the very object it was given and not an
    // equal copy.
    EXPECT_EQ(format.get(), device->getAudioFormat().get());
    EXPECT_TRUE(fake.openedForInput);
    EXPECT_EQ(0, fake.parameters.device);
    EXPECT_EQ(2, fake.parameters.channelCount);
    EXPECT_EQ(paInt16, fake.parameters.sampleFormat);
    EXPECT_EQ(0.01, fake.parameters.suggestedLatency);
    EXPECT_EQ(44100.0, fake.rate);
    EXPECT_EQ(512u, fake.framesPerBuffer);
    EXPECT_EQ(paClipOff, fake.flags);
    // The callback is static; this user data is how it finds its device.
    EXPECT_EQ(device.get(), static_cast<CAudioInDevice*>(fake.userData));
    EXPECT_EQ(1, fake.startCalls);

    // Open while open changes nothing, not even the kept format.
    device->open(make<CAudioFormat>(8000, 8, 1));
    // The count stays at 1, so the second format was neither opened nor stored.
    EXPECT_EQ(1, fake.openCalls);
    EXPECT_EQ(format.get(), device->getAudioFormat().get());

    // Recording is started so that close has a state to reset, which the check for state 0 below
    // relies on.
    device->startRecording();
    device->close();
    EXPECT_EQ(1, fake.stopCalls);
    EXPECT_EQ(1, fake.closeCalls);
    EXPECT_FALSE(device->isOpened());
    EXPECT_EQ(0, device->getState());
    EXPECT_FALSE(device->getAudioFormat());

    // Later opens ask for a millisecond of frames.
    device->open(format);
    // 44100 / 1000 is 44.1, and the fraction is dropped.
    EXPECT_EQ(44u, fake.framesPerBuffer);
}

TEST_F(CAudioInDeviceTest, OpenFailuresKeepTheFormat) {
    P<CAudioFormat> twelve = make<CAudioFormat>(44100, 12, 1);
    EXPECT_EQ(L"12 Bits are not supported", messageOf([&] { device->open(twelve); }));
    // The sample size is refused before PortAudio is asked, yet the format is already stored by
    // then.
    EXPECT_EQ(0, fake.openCalls);
    EXPECT_FALSE(device->isOpened());
    EXPECT_EQ(twelve.get(), device->getAudioFormat().get());

    fake.openResult = paInvalidDevice;
    // A PortAudio failure is raised as the library's own text followed by its code in parentheses.
    EXPECT_EQ(L"Invalid device (-9996)", messageOf([&] { device->open(make<CAudioFormat>(44100, 16, 1)); }));
    EXPECT_FALSE(device->isOpened());
    EXPECT_EQ(44100, device->getAudioFormat()->getSampleRate());

    // A stream that failed to start stays open but inactive; close closes it.
    fake.openResult = paNoError;
    fake.startResult = paDeviceUnavailable;
    EXPECT_EQ(L"Device unavailable (-9985)", messageOf([&] { device->open(make<CAudioFormat>(44100, 16, 1)); }));
    // Being opened means having an active stream, so this is false even though a stream handle
    // exists. The close below proves the handle was kept: the count goes from 0 to 1.
    EXPECT_FALSE(device->isOpened());
    device->close();
    EXPECT_EQ(1, fake.closeCalls);
}

TEST_F(CAudioInDeviceTest, AFailingCloseKeepsStreamAndFormat) {
    device->open(make<CAudioFormat>(44100, 16, 1));
    fake.closeResult = paInternalError;
    // The failed close must leave the device as it was, so that a caller can simply close again,
    // as happens below once the fake gives in.
    EXPECT_EQ(L"Internal PortAudio error (-9986)", messageOf([&] { device->close(); }));
    EXPECT_TRUE(device->getAudioFormat());
    fake.closeResult = paNoError;
    device->close();
    EXPECT_FALSE(device->getAudioFormat());
}

TEST_F(CAudioInDeviceTest, ARefusingListenerStopsRecordingSkipsTheRestAndAbortsTheStream) {
    // The three listeners share one journal, which therefore shows the order of the calls across
    // them as well as their kind.
    std::vector<std::string> journal;
    P<AudioListenerProbe> a = make<AudioListenerProbe>(&journal, "A");
    P<AudioListenerProbe> b = make<AudioListenerProbe>(&journal, "B");
    P<AudioListenerProbe> c = make<AudioListenerProbe>(&journal, "C");
    // B sits in the middle so that one refusal shows both sides: A before it has been served, C
    // after it is skipped.
    b->answer = false;
    device->addListener(a);
    device->addListener(b);
    device->addOwnedListener(c);
    device->open(make<CAudioFormat>(44100, 16, 1));
    device->startRecording();
    std::vector<int16_t> samples = {100, -100};
    // A single refusal is enough for paAbort, which tells PortAudio to end the stream. State 0
    // below shows that the device also left recording by itself.
    EXPECT_EQ(paAbort, deliver(samples, 1));
    // No levels appear for this buffer either: the refusal ends the whole delivery, not just the
    // data calls.
    EXPECT_EQ((std::vector<std::string>{"A data", "B data"}), journal);
    EXPECT_EQ(0, device->getState());

    // Not recording: only levels, for every listener.
    journal.clear();
    // B would still refuse, but outside recording its answer is not asked for, so the stream goes
    // on.
    EXPECT_EQ(paContinue, deliver(samples, 1));
    EXPECT_EQ((std::vector<std::string>{"A levels", "B levels", "C levels"}), journal);

    EXPECT_TRUE(device->removeListener(b));
    // The second removal finds nothing and says so with false instead of raising. The same method
    // also takes out C, which was added as owned.
    EXPECT_FALSE(device->removeListener(b));
    EXPECT_TRUE(device->removeListener(c));
}

TEST_F(CAudioInDeviceTest, ReopensAfterARefusalEndedTheStream) {
    P<AudioListenerProbe> refusing = make<AudioListenerProbe>();
    refusing->answer = false;
    device->addOwnedListener(refusing);
    device->open(make<CAudioFormat>(44100, 16, 1));
    device->startRecording();
    std::vector<int16_t> samples = {1};
    deliver(samples, 1);
    // The fake does not act on the callback's return value, so the test ends the stream by hand.
    fake.active = 0; // PortAudio ends the stream after paAbort
    EXPECT_FALSE(device->isOpened());
    // The ended stream still holds a handle. Open closes it first, hence one close and two opens
    // below, and does not mistake it for an open device.
    device->open(make<CAudioFormat>(48000, 16, 1));
    EXPECT_EQ(1, fake.closeCalls);
    EXPECT_EQ(2, fake.openCalls);
    EXPECT_TRUE(device->isOpened());
}

TEST_F(CAudioInDeviceTest, RecordingAmplifiesTheBufferForListenersAndLevels) {
    P<AudioListenerProbe> listener = make<AudioListenerProbe>();
    device->addListener(listener);
    device->open(make<CAudioFormat>(44100, 16, 2));
    device->setVolume(0.5);
    EXPECT_EQ(0.5, device->getVolume());

    // Two stereo frames, (3, -3) and (32766, 0), so the first channel peaks at 32766 and the
    // second at 3.
    std::vector<int16_t> samples = {3, -3, 32766, 0};
    deliver(samples, 2);
    EXPECT_EQ(0, listener->dataCalls);
    EXPECT_DOUBLE_EQ(32766 / 32767.0, listener->first);
    // Volume is applied to recorded buffers alone. Before recording, the samples stay untouched
    // and the levels come from the raw values.
    EXPECT_EQ((std::vector<int16_t>{3, -3, 32766, 0}), samples);

    device->startRecording();
    deliver(samples, 2);
    EXPECT_EQ(1, listener->dataCalls);
    // Halving drops the fraction toward zero: 1.5 becomes 1 and -1.5 becomes -1, while 32766
    // becomes 16383.
    EXPECT_EQ((std::vector<int16_t>{1, -1, 16383, 0}), listener->lastSamples16());
    EXPECT_DOUBLE_EQ(16383 / 32767.0, listener->first);
    // Levels are taken after scaling and by magnitude: the second channel now holds -1 and 0, so
    // its peak is 1.
    EXPECT_DOUBLE_EQ(1 / 32767.0, listener->second);
    // The device belongs to the fixture and outlives this local listener, so the listener is taken
    // out before it goes.
    device->removeListener(listener);
}

TEST_F(CAudioInDeviceTest, FormatsWithoutLevelsStillReachListeners) {
    P<AudioListenerProbe> listener = make<AudioListenerProbe>();
    device->addListener(listener);
    // Four channels are more than the levels cover. The one frame of four 16-bit samples must
    // still arrive whole, as 8 bytes.
    device->open(make<CAudioFormat>(44100, 16, 4));
    device->startRecording();
    std::vector<int16_t> samples = {1000, 2000, 3000, 4000};
    deliver(samples, 4);
    EXPECT_EQ(1, listener->dataCalls);
    EXPECT_EQ(8u, listener->lastData.size());
    // The level call is made all the same but carries no levels, so a listener has to cope with
    // their absence.
    EXPECT_EQ(1, listener->levelCalls);
    EXPECT_FALSE(listener->hadLevels);
    device->removeListener(listener);
}

TEST_F(CAudioInDeviceTest, ElapsedTimeCountsFromTheFirstStartOfRecording) {
    fake.streamTime = 7.0;
    device->startRecording(); // no stream yet: the start counts as 0
    device->open(make<CAudioFormat>(44100, 16, 1));
    // 7.0 - 0 = 7.0: opening does not move a start that was noted without a stream.
    EXPECT_EQ(7.0, device->getElapsedTime());
    device->stopRecording();
    EXPECT_EQ(0.0, device->getElapsedTime());
    // Starts anew at 7.0. The second start at 9.5 finds the device recording and leaves the start
    // alone, which gives 9.5 - 7.0 = 2.5.
    device->startRecording();
    fake.streamTime = 9.5;
    device->startRecording();
    EXPECT_EQ(2.5, device->getElapsedTime());
}

// Close holds back other threads' questions until the stream is gone: none
// may hand PortAudio the stream once it is closed.
TEST_F(CAudioInDeviceTest, QuestionsWhileClosingNeverReachTheClosedStream) {
    device->open(make<CAudioFormat>(44100, 16, 1));
    // PortAudio's close takes a while; a question that gets in meanwhile ends the wait.
    fake.onClose = [&] {
        // Holds the close for up to 50 × 10 ms, half a second, so that the asking thread has many
        // chances to touch the stream that is going away.
        for (int i = 0; i < 50 && fake.usesAfterClose == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    std::atomic<bool> done{false};
    std::thread asker([&] {
        while (!done) {
            device->isOpened();
            device->getElapsedTime();
            device->startRecording();
        }
    });
    // Gives the asking thread time to be in its loop before close begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device->close();
    // Set only after close has returned, so questions put to the closed device are covered too.
    done = true;
    asker.join();
    EXPECT_EQ(0, fake.usesAfterClose);
    EXPECT_FALSE(device->isOpened());
}

// PortAudio's stop waits for a running callback; a listener asking about the
// device from that callback must get its answer meanwhile.
TEST_F(CAudioInDeviceTest, AListenerAsksAboutTheDeviceWhileCloseWaitsForItsCallback) {
    // Two signals fix the order: the callback is inside the listener before close begins, and the
    // listener asks its questions only once the stream stop has begun. Without both, the questions
    // could miss the moment under test.
    std::promise<void> inCallback;
    std::promise<void> stoppingPromise;
    std::shared_future<void> stopping = stoppingPromise.get_future().share();
    P<AudioListenerProbe> listener = make<AudioListenerProbe>();
    listener->onData = [&] {
        inCallback.set_value();
        stopping.wait();
        device->isOpened();
        device->getElapsedTime();
        device->startRecording();
        return true;
    };
    device->addListener(listener);
    device->open(make<CAudioFormat>(44100, 16, 1));
    device->startRecording();
    std::atomic<bool> returned{false};
    std::thread callback([&] {
        std::vector<int16_t> samples = {1, 2};
        deliver(samples, 1);
        returned = true;
    });
    inCallback.get_future().wait();
    bool returnedWhileStopping = false;
    // Plays PortAudio's stop, which returns when the callback has. The wait is bounded at 1000 ×
    // 10 ms, so a callback blocked by close makes the test fail after ten seconds instead of
    // hanging it.
    fake.onStop = [&] {
        stoppingPromise.set_value();
        for (int i = 0; i < 1000 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        returnedWhileStopping = returned;
    };
    device->close();
    callback.join();
    EXPECT_TRUE(returnedWhileStopping);
    EXPECT_EQ(1, listener->dataCalls);
    device->removeListener(listener);
}

// Against Wine's ALSA null device: a stream that really calls back.
class CAudioInDeviceRealTest : public testing::Test {
protected:
    void SetUp() override {
        system = make<CSystem>();
        P<IArray> inputs = system->getAudioInDevices();
        // Skipping in SetUp also keeps the test body from running, so the tests below can rely on
        // a valid index.
        if (inputs->getCount() == 0)
            GTEST_SKIP() << "Wine shows no input device here";
        // PortAudio's own device index, which need not equal the position in this list.
        index = cast<IAudioDevice>(inputs->get(0))->getDeviceIndex();
    }

    P<CAudioInDevice> newDevice() { return make<CAudioInDevice>(realPortAudio().getDeviceInfo(index), index); }

    // Polls for about ten seconds. The condition is asked once more at the end, so one that comes
    // true during the last sleep still counts.
    static bool waitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 1000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    }

    P<CSystem> system;
    int32_t index = 0;
};

TEST_F(CAudioInDeviceRealTest, ClosingWhileAListenerRefusesDoesNotDeadlock) {
    P<CAudioInDevice> device = newDevice();
    std::promise<void> inCallback;
    std::promise<void> closingPromise;
    std::shared_future<void> closing = closingPromise.get_future().share();
    // Needs no atomic: the callback alone reads and writes it once the stream runs. It also guards
    // the promise, which raises if it is set twice.
    bool first = true;
    P<AudioListenerProbe> listener = make<AudioListenerProbe>();
    listener->onData = [&] {
        if (!first)
            return true;
        first = false;
        inCallback.set_value();
        closing.wait();
        // Give close the time to reach the stream stop before refusing.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return false;
    };
    device->addOwnedListener(listener);
    device->open(make<CAudioFormat>(44100, 16, 1));
    device->startRecording();
    ASSERT_EQ(std::future_status::ready, inCallback.get_future().wait_for(std::chrono::seconds(20)));
    // Close runs on a thread of its own, so that this one can give up waiting for it.
    std::future<void> closed = std::async(std::launch::async, [&] { device->close(); });
    closingPromise.set_value();
    const std::future_status status = closed.wait_for(std::chrono::seconds(30));
    // The future from std::async waits for its thread when destroyed, so after a deadlock a normal
    // return would hang as well. The process is ended at once instead, with stdout flushed by hand
    // because _Exit does not promise to do it.
    if (status != std::future_status::ready) {
        ADD_FAILURE() << "close and the refusing callback wait for each other";
        std::fflush(stdout);
        std::_Exit(1);
    }
    // Raises here whatever close raised on its thread.
    closed.get();
    EXPECT_FALSE(device->isOpened());
    EXPECT_EQ(0, device->getState());
}

TEST_F(CAudioInDeviceRealTest, DestroyingAnOpenDeviceEndsItsCallbacks) {
    // Held outside the block as well, so its counters can still be read when the device and its
    // own reference are gone.
    P<AudioListenerProbe> listener = make<AudioListenerProbe>();
    {
        P<CAudioInDevice> device = newDevice();
        device->addOwnedListener(listener);
        device->open(make<CAudioFormat>(44100, 16, 1));
        device->startRecording();
        ASSERT_TRUE(waitFor([&] { return listener->dataCalls > 2; }));
    }
    // Read after the device was destroyed without a close. A stream left running would raise the
    // count during the following 300 ms.
    const int calls = listener->levelCalls;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(calls, listener->levelCalls);
}

TEST_F(CAudioInDeviceRealTest, RecordsAmplifiedBuffersFromARealStream) {
    P<CAudioInDevice> device = newDevice();
    P<AudioListenerProbe> listener = make<AudioListenerProbe>();
    device->addOwnedListener(listener);
    P<CAudioFormat> format = device->findBestFittingAudioFormat(44100, 2, 1);
    ASSERT_TRUE(format);
    device->setVolume(3.0);
    device->open(format);
    EXPECT_TRUE(device->isOpened());
    // Levels must flow from an open stream before recording starts, and without data calls, which
    // the next check confirms.
    ASSERT_TRUE(waitFor([&] { return listener->levelCalls > 2; }));
    EXPECT_EQ(0, listener->dataCalls);
    device->startRecording();
    ASSERT_TRUE(waitFor([&] { return listener->dataCalls > 2; }));
    EXPECT_GE(device->getElapsedTime(), 0.0);
    device->close();
    EXPECT_FALSE(device->isOpened());
}

// Four threads ask about the device and start recording, and a listener asks
// from the callback, while a fifth thread opens and closes it 2,000 times.
TEST_F(CAudioInDeviceRealTest, QuestionsAndStartsFromOtherThreadsWhileOneOpensAndCloses) {
    // WASAPI's streams open and close fastest under Wine.
    P<IArray> inputs = system->getAudioInDevices();
    // The last input with this media API wins; if there is none, the index chosen in SetUp stays.
    for (int32_t i = 0; i < inputs->getCount(); ++i) {
        P<IWin32AudioDevice> input = cast<IWin32AudioDevice>(inputs->get(i));
        if (input->getMediaAPI() == 2)
            index = input->getDeviceIndex();
    }
    P<CAudioInDevice> device = newDevice();
    P<CAudioFormat> format = device->findBestFittingAudioFormat(44100, 2, 1);
    ASSERT_TRUE(format);
    P<AudioListenerProbe> listener = make<AudioListenerProbe>();
    // Captures the device by reference: the device owns the listener, and an owning copy in here
    // would keep both alive for good.
    listener->onData = [&] {
        device->getElapsedTime();
        // The answer doubles as consent, so a callback that sees the device as not open refuses,
        // which mixes refusals into the opening and closing.
        return device->isOpened();
    };
    device->addOwnedListener(listener);

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i) {
        askers.emplace_back([&, i] {
            while (!done) {
                try {
                    // Threads 0 and 1 only ask, thread 2 only starts recording, and thread 3
                    // starts and stops it.
                    if (i < 2) {
                        device->isOpened();
                        device->getElapsedTime();
                    } else {
                        device->startRecording();
                        if (i == 3)
                            device->stopRecording();
                    }
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    EXPECT_NO_THROW(test::openAndCloseWhileOthersRun(*device, format, 2000, done, askers));
    EXPECT_EQ(0, failures);
    EXPECT_FALSE(device->isOpened());
}

namespace {

// Counts its calls, and those that come once its removal has returned or
// its last reference has gone.
class CWithdrawnListener : public CObject, public virtual IAudioInDeviceListener {
public:
    bool onAudioData(const void*, int) override {
        note();
        return true;
    }
    void onVolumeInfo(CVolumeInfo*) override { note(); }

    // Atomic because the test's threads set it while the callback reads it.
    std::atomic<bool> withdrawn{false};
    // Static, so the totals outlast the many short-lived listeners that add to them.
    static std::atomic<int> calls;
    static std::atomic<int> lateCalls;

private:
    // A late call counts in both totals, so the number of calls includes the late ones.
    void note() {
        if (withdrawn)
            ++lateCalls;
        ++calls;
    }
};

std::atomic<int> CWithdrawnListener::calls{0};
std::atomic<int> CWithdrawnListener::lateCalls{0};

// Added frail, and taken out of the device by its own destructor: its owner
// only lets it go, while the callback may be reaching for it.
class CSelfRemovingListener : public CWithdrawnListener {
public:
    explicit CSelfRemovingListener(IAudioInDevice* device) : m_device(device) {}
    ~CSelfRemovingListener() override {
        // Marked before the removal: once the destructor runs, the last reference is gone, and
        // even a call made while the removal is still under way is late. The flag lives in the
        // base class, which is destroyed after this body.
        withdrawn = true;
        m_device->removeListener(this);
    }

private:
    // A plain pointer, so the device must outlive the listener. The test ensures it by joining its
    // threads before the device goes.
    IAudioInDevice* m_device;
};

// The listeners of each kind that a round adds, and how it withdraws them.
enum class Coming { FrailRemoved, OwnedRemoved, FrailRemovingItself };

// Runs only in a child program (see below): a freed listener reached from
// the callback ends the child, not the tests.
class CAudioInDeviceRealChild : public CAudioInDeviceRealTest {};

// The prefix keeps the test out of ordinary runs; the parent test below names it explicitly.
TEST_F(CAudioInDeviceRealChild, DISABLED_AddsAndRemovesListenersOnTwoThreadsWhileRecording) {
    P<CAudioInDevice> device = newDevice();
    P<CAudioFormat> format = device->findBestFittingAudioFormat(44100, 2, 1);
    ASSERT_TRUE(format);
    device->open(format);
    device->startRecording();

    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    // One thread's work: until told to stop, it takes the kinds in turn, adds a listener, waits
    // briefly and withdraws it. With two kinds, even rounds use the first and odd rounds the
    // second.
    auto comeAndGo = [&](std::vector<Coming> kinds, unsigned seed) {
        std::mt19937 random(seed);
        // Removed listeners stay a while, so that a late call finds them alive and counts.
        std::vector<P<CWithdrawnListener>> lately(32);
        for (size_t round = 0; !done; ++round, ++rounds) {
            const Coming kind = kinds[round % kinds.size()];
            P<CWithdrawnListener> listener;
            if (kind == Coming::FrailRemovingItself)
                listener = make<CSelfRemovingListener>(device.get());
            else
                listener = make<CWithdrawnListener>();
            if (kind == Coming::OwnedRemoved)
                device->addOwnedListener(listener);
            else
                device->addListener(listener);
            // Waits 0 to 2000 microseconds, so removals fall at shifting points of the callback's
            // cycle.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2001));
            // Leaving the round drops the last reference, and the listener's destructor does the
            // removal. Keeping it in the ring would defeat that.
            if (kind == Coming::FrailRemovingItself)
                continue;
            device->removeListener(listener);
            // Set only after the removal has returned: a call that overlaps the removal is
            // allowed, one that begins afterwards is not.
            listener->withdrawn = true;
            // Takes the place of the listener from 32 rounds earlier, which may now be freed.
            lately[round % lately.size()] = listener;
        }
    };
    // Both threads add to the same device, so one thread's removal can meet the other's addition
    // as well as the callback.
    std::thread first(comeAndGo, std::vector<Coming>{Coming::FrailRemoved, Coming::FrailRemovingItself}, 7u);
    std::thread second(comeAndGo, std::vector<Coming>{Coming::OwnedRemoved, Coming::FrailRemoved}, 11u);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    done = true;
    first.join();
    second.join();
    device->close();
    std::printf("%d rounds, %d calls, %d late\n", rounds.load(), CWithdrawnListener::calls.load(),
                CWithdrawnListener::lateCalls.load());
    EXPECT_EQ(0, CWithdrawnListener::lateCalls.load());
    // Without a single call, the absence of late ones would prove nothing.
    EXPECT_GT(CWithdrawnListener::calls.load(), 0);
}

} // namespace

TEST_F(CAudioInDeviceRealTest, ListenersAddedAndRemovedWhileRecordingAreNeverCalledAfterTheirRemoval) {
    // The child records for 10 seconds and gets 120 to finish. A crash shows as an exit code other
    // than 0, a deadlock as a child that has not ended.
    test::ChildTestRun child =
        test::runChildTest("CAudioInDeviceRealChild.DISABLED_AddsAndRemovesListenersOnTwoThreadsWhileRecording", 120000);
    ASSERT_TRUE(child.started);
    EXPECT_TRUE(child.ended) << "still running after 120 s\n" << child.output;
    EXPECT_EQ(0u, child.exitCode) << child.output;
}
