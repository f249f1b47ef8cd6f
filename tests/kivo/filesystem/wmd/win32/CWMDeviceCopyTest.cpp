// The device's copies onto and off a simulated player: the mode words, the
// naming of the target, replacing files, the metadata of new files,
// transfers through streams and the give-up on a stalled transfer.
#include "kivo/filesystem/wmd/win32/CWMDevice.h"

#include "kivo/CBufferedIOStream.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CObject.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/StreamBytes.h"
#include "kivo/filesystem/wmd/win32/SimulatedTransferTest.h"
#include "kivo/win32/ScratchFolder.h"

#include <functional>
#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::kPlayer;

// Answers every progress report with the same value and keeps the latest numbers. Made with false,
// it stops a copy at the first report, which the device passes on as WMDM_E_USER_CANCELLED.
class CStoppingListener : public CObject, public virtual ICopyFileProgressListener {
public:
    explicit CStoppingListener(bool keepGoing) : m_keepGoing(keepGoing) {}
    bool onProgress(int64_t done, int64_t total) override {
        ++reports;
        last = done;
        // The parameter hides the field of the same name, so this-> is needed.
        this->total = total;
        return m_keepGoing;
    }
    int reports = 0;
    // Both start at -1, which no test expects, so a copy that never reported would be noticed.
    int64_t last = -1;
    int64_t total = -1;

private:
    bool m_keepGoing;
};

class CWMDeviceCopyTest : public test::SimulatedTransferTest {
protected:
    // Makes a new device object on every call, so the checks rely on what the simulated player
    // holds and not on anything a device object remembers.
    P<CWMDevice> device() { return make<CWMDevice>(deviceOf(kPlayer).get(), String(kPlayer)); }
    P<IURI> localFile(const wchar_t* name, const std::string& content) {
        return toUri(stringOf(m_scratch.write(name, test::bytesOf(content))));
    }
    UINT mode(const wchar_t* call) { return m_wmdm.lastMode(call); }

    test::ScratchFolder m_scratch;
};

TEST_F(CWMDeviceCopyTest, ALocalFileIsInsertedWholeUnderItsOwnNameIntoAnExistingFolder) {
    P<IURI> source = localFile(L"song.mp3", "tune");
    // The target ends with a slash and so has no name of its own; the file takes the name of the
    // source, song.mp3.
    EXPECT_TRUE(device()->insertFile(source.get(), String("/Music/"), false, nullptr));
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/song.mp3"), "tune");
    EXPECT_EQ(mode(L"IWMDMStorageControl3::Insert3"), 0x00100805u);

    WMDM_TAG_DATATYPE type;
    std::string value;
    ASSERT_TRUE(m_wmdm.metadata(kPlayer, L"/Music/song.mp3", L"WMDM/FormatCode", &type, &value));
    EXPECT_EQ(type, WMDM_TYPE_DWORD);
    // An ASSERT, since the cast below reads four bytes from this value.
    ASSERT_EQ(value.size(), 4u);
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(value.data()), 0x3009u);
    EXPECT_TRUE(m_wmdm.metadata(kPlayer, L"/Music/song.mp3", L"WMDM/LastModifiedDate", &type, &value));
    EXPECT_EQ(type, WMDM_TYPE_DATE);
    // The date differs from run to run, so only its type and size are checked.
    EXPECT_EQ(value.size(), 12u);

    // No folder is made on the way, and a folder is never replaced.
    EXPECT_FALSE(device()->insertFile(source.get(), String("/Music/New/song.mp3"), true, nullptr));
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/New"));
    // Without the final slash the path means the folder itself and not a place inside it, and even
    // overwrite doesn't let a file take its place.
    EXPECT_FALSE(device()->insertFile(source.get(), String("/Music"), true, nullptr));
}

TEST_F(CWMDeviceCopyTest, AnExistingFileIsReplacedByTheInsertOnlyWithOverwrite) {
    m_wmdm.addFile(kPlayer, L"/Music/a.mp3", "old");
    P<IURI> source = localFile(L"a.mp3", "new");
    EXPECT_FALSE(device()->insertFile(source.get(), String("/Music/a.mp3"), false, nullptr));
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/a.mp3"), "old");

    // A failed insert keeps the file it would have replaced.
    m_wmdm.failCall(L"IWMDMStorageControl3::Insert3", E_FAIL, 0, 1);
    // Starts as S_OK, so the E_FAIL checked below must have been passed out by the insert.
    HRESULT result = S_OK;
    EXPECT_FALSE(device()->insertFile(source.get(), String("/Music/a.mp3"), true, nullptr, result));
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/a.mp3"), "old");
    // Replacing is left to Insert3 itself. Deleting the old file first would lose it whenever the
    // insert then fails.
    EXPECT_EQ(m_wmdm.callCount(L"IWMDMStorageControl::Delete"), 0);

    // Succeeds without clearFailures, so the arranged failure struck a single call.
    EXPECT_TRUE(device()->insertFile(source.get(), String("/Music/a.mp3"), true, nullptr));
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/a.mp3"), "new");
}

TEST_F(CWMDeviceCopyTest, CopiesWithAListenerSendTheProgressBitAndReportTheWholeFile) {
    P<CStoppingListener> listener = make<CStoppingListener>(true);
    P<IURI> source = localFile(L"b.txt", "0123456789");
    EXPECT_TRUE(device()->insertFile(source.get(), String("/Music/b.txt"), false, listener.get()));
    // The word of a plain file insert, 0x00100805, plus the progress bit 0x40. Reading follows the
    // same rule: 0x05 without a listener, 0x45 with one.
    EXPECT_EQ(mode(L"IWMDMStorageControl3::Insert3"), 0x00100845u);
    EXPECT_EQ(listener->last, 10);
    EXPECT_EQ(listener->total, 10);

    P<IURI> target = toUri(stringOf(m_scratch.file(L"back.txt")));
    P<CStoppingListener> reading = make<CStoppingListener>(true);
    EXPECT_TRUE(device()->readFile(String("/Music/b.txt"), target.get(), reading.get()));
    EXPECT_EQ(mode(L"IWMDMStorageControl::Read"), 0x00000045u);
    EXPECT_EQ(test::ScratchFolder::read(m_scratch.file(L"back.txt")), test::bytesOf("0123456789"));
    EXPECT_EQ(reading->total, 10);
    // back.txt exists from the read before, so an existing local target doesn't stop a read.
    EXPECT_TRUE(device()->readFile(String("/Music/b.txt"), target.get(), nullptr));
    EXPECT_EQ(mode(L"IWMDMStorageControl::Read"), 0x00000005u);
    EXPECT_FALSE(device()->readFile(String("/Music"), target.get(), nullptr));

    P<CStoppingListener> refusing = make<CStoppingListener>(false);
    HRESULT result = S_OK;
    EXPECT_FALSE(device()->insertFile(source.get(), String("/Music/c.txt"), false, refusing.get(), result));
    EXPECT_EQ(result, WMDM_E_USER_CANCELLED);
    // A cancelled insert leaves no partial file on the player.
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/c.txt"));
}

TEST_F(CWMDeviceCopyTest, StreamsAreWrittenAndReadThroughThreadedTransfers) {
    P<CMemoryIOStream> source = test::memoryStreamOf(test::bytesOf("streamed bytes"));
    EXPECT_TRUE(device()->insertStream(source.get(), String("/Music/s.bin"), false, nullptr));
    // Streams send 0x16 in the low byte where whole files send 0x05; a listener again adds 0x40,
    // which gives the 0x56 of the read below.
    EXPECT_EQ(mode(L"IWMDMStorageControl3::Insert3"), 0x00100816u);
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/s.bin"), "streamed bytes");

    P<CBufferedIOStream> sink = make<CBufferedIOStream>();
    P<CStoppingListener> listener = make<CStoppingListener>(true);
    EXPECT_TRUE(device()->readStream(sink.get(), String("/Music/s.bin"), listener.get()));
    EXPECT_EQ(mode(L"IWMDMStorageControl::Read"), 0x00000056u);
    EXPECT_EQ(sink->getSize(), 14);
    EXPECT_EQ(listener->last, 14);

    // Without overwrite the file stays; a failed transfer is false.
    P<CMemoryIOStream> other = test::memoryStreamOf(test::bytesOf("x"));
    EXPECT_FALSE(device()->insertStream(other.get(), String("/Music/s.bin"), false, nullptr));
    // Comes last because the player stays unplugged afterwards. The lost transfer is answered with
    // false and does not raise.
    m_wmdm.setUnplugDuringTransfer(kPlayer, 1);
    P<CBufferedIOStream> lost = make<CBufferedIOStream>();
    EXPECT_FALSE(device()->readStream(lost.get(), String("/Music/s.bin"), nullptr));
}

TEST_F(CWMDeviceCopyTest, ATransferThatStopsWithoutEndingIsGivenUpAfter30Seconds) {
    // The transfers never report their end, so without a time limit the device would wait for
    // ever.
    m_wmdm.setTransfersNeverEnd(true);
    P<CMemoryIOStream> source = test::memoryStreamOf(test::bytesOf("abc"));
    P<CWMDevice> player = device();
    // Read after the device is made, so that a wait during construction doesn't count towards the
    // 30 seconds.
    DWORD start = s_clock;
    EXPECT_FALSE(player->insertStream(source.get(), String("/Music/s.bin"), false, nullptr));
    EXPECT_TRUE(gaveUpAfter30Seconds(start));
    P<CBufferedIOStream> sink = make<CBufferedIOStream>();
    m_wmdm.addFile(kPlayer, L"/Music/r.bin", "abc");
    // Taken anew, since the first transfer has already moved the clock on.
    start = s_clock;
    EXPECT_FALSE(player->readStream(sink.get(), String("/Music/r.bin"), nullptr));
    EXPECT_TRUE(gaveUpAfter30Seconds(start, 2));
}

TEST_F(CWMDeviceCopyTest, AStreamInsertReplacesAnExistingFileOnlyWhenItSucceeds) {
    // With blocks of two bytes the nine bytes of "new bytes" need five blocks, so the player can
    // vanish in the middle of the transfer and not just before or after it.
    m_wmdm.setTransferBlockSize(2);
    struct Case {
        const wchar_t* path;
        std::function<void()> arrange;
        bool inserted;
        const char* left;
    };
    // The insert is refused at its start, broken off midway, or completed. Only the last may
    // change the old content.
    const Case cases[] = {
        {L"/Music/refused.bin", [&] { m_wmdm.failCall(L"IWMDMStorageControl3::Insert3", E_ACCESSDENIED); }, false,
         "old"},
        {L"/Music/unplugged.bin", [&] { m_wmdm.setUnplugDuringTransfer(kPlayer, 2); }, false, "old"},
        {L"/Music/replaced.bin", [] {}, true, "new bytes"},
    };
    for (const Case& c : cases) {
        m_wmdm.addFile(kPlayer, c.path, "old");
        c.arrange();
        P<CMemoryIOStream> source = test::memoryStreamOf(test::bytesOf("new bytes"));
        EXPECT_EQ(device()->insertStream(source.get(), String(c.path), true, nullptr), c.inserted) << c.path;
        // Asks the simulation directly, which still knows the content while the player is
        // unplugged.
        EXPECT_EQ(m_wmdm.data(kPlayer, c.path), c.left) << c.path;
        // Undoes what the case arranged. The unplug limit is moved out of reach before the player
        // is plugged in again, so the next case starts with a working player.
        m_wmdm.clearFailures();
        m_wmdm.setUnplugDuringTransfer(kPlayer, ~0ull);
        m_wmdm.plugDevice(kPlayer);
    }
    // Checked over all three cases: the old file is never removed by a separate delete, not even
    // when the replacement succeeds.
    EXPECT_EQ(m_wmdm.callCount(L"IWMDMStorageControl::Delete"), 0);
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
