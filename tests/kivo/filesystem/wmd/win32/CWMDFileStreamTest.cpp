// The media-player file streams over a simulated player, opened through the
// global stream manager where the media-player file system registers its
// factory: when the transfers start, what reads and writes wait for, and the
// failures they report.
#include "kivo/filesystem/wmd/win32/CWMDFileOutStream.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IStreamManager.h"
#include "kivo/NativePath.h"
#include "kivo/RaisedBy.h"
#include "kivo/StdWString.h"
#include "kivo/StreamBytes.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/win32/CWMDFileInStream.h"
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"
#include "kivo/filesystem/wmd/win32/SimulatedTransferTest.h"
#include "kivo/win32/ScratchFolder.h"

#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::kPlayer;

// Opens streams by path on the simulated player. The counts of Read and Insert3 calls show when a
// transfer really starts, which opening a stream alone must not cause.
class CWMDFileStreamTest : public test::SimulatedTransferTest {
protected:
    CWMDFileStreamTest() {
        m_wmdm.addFile(kPlayer, L"/Music/a.mp3", "0123456789");
        // Asking for the file system creates it and so registers its stream factory. The URIs of
        // the player could not be opened through the stream manager before that.
        getGlobalInstance<CWMDFileSystem>();
    }
    P<IInStream> in(const wchar_t* path) { return openInStream(*wmdURI(path), 1); }
    P<IOutStream> out(const wchar_t* path, bool deleteOnClose = false) {
        return openOutStream(*wmdURI(path), 0, 2, deleteOnClose);
    }
    int reads() { return m_wmdm.callCount(L"IWMDMStorageControl::Read"); }
    int inserts() { return m_wmdm.callCount(L"IWMDMStorageControl3::Insert3"); }
};

TEST_F(CWMDFileStreamTest, TheWholeFileReadStartsAtTheFirstReadThatNeedsData) {
    P<IInStream> stream = in(L"/Music/a.mp3");
    // A stream without a running transfer counts as closed, so isClosed is true before the first
    // read as well as after the end. The size is known without a transfer.
    EXPECT_TRUE(stream->isClosed());
    EXPECT_EQ(stream->getSize(), 10);
    EXPECT_EQ(reads(), 0);
    char head[4];
    stream->readFully(head, 4);
    EXPECT_EQ(std::string(head, 4), "0123");
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl::Read"), 0x00000016u);
    // Four bytes are read and two skipped, which leaves "6789" of the ten. The read of 16
    // therefore comes back short with 4, and the one after it with 0.
    EXPECT_EQ(stream->skip(2), 2);
    char rest[16];
    EXPECT_EQ(stream->read(rest, 16), 4);
    EXPECT_EQ(std::string(rest, 4), "6789");
    EXPECT_TRUE(stream->isEndOfStream());
    EXPECT_EQ(stream->read(rest, 16), 0);
    EXPECT_EQ(reads(), 1);
    // read answers 0 at the end, but readFully promises the full count and has to raise when it
    // cannot deliver it.
    EXPECT_EQ(test::raisedBy([&] { stream->readFully(rest, 1); }).message,
              L"could not read any more data from WMD stream");
    EXPECT_TRUE(stream->isClosed());
}

TEST_F(CWMDFileStreamTest, ReadingExactlyTheFileSucceedsAndOneByteMoreDoesNot) {
    char all[11];
    in(L"/Music/a.mp3")->readFully(all, 10);
    EXPECT_EQ(std::string(all, 10), "0123456789");
    P<IInStream> again = in(L"/Music/a.mp3");
    EXPECT_EQ(test::raisedBy([&] { again->readFully(all, 11); }).message,
              L"could not read any more data from WMD stream");
}

TEST_F(CWMDFileStreamTest, ATransferThatFailsOrStallsIsReportedByTheRead) {
    // Blocks of 4 bytes and an unplugging after 4 leave the reader short of the 10 it asked for.
    m_wmdm.setTransferBlockSize(4);
    m_wmdm.setUnplugDuringTransfer(kPlayer, 4);
    P<IInStream> unplugged = in(L"/Music/a.mp3");
    char data[10];
    EXPECT_THROW(unplugged->readFully(data, 10), CWMDError);
    // The broken transfer has to be over before the player is plugged in again, or it could still
    // run under the settings made for the next part.
    m_wmdm.waitForTransfers(10000);

    m_wmdm.plugDevice(kPlayer);
    // The largest 64-bit count is out of reach for ten bytes, which turns the unplugging off.
    m_wmdm.setUnplugDuringTransfer(kPlayer, ~0ull);
    m_wmdm.setTransfersNeverEnd(true);
    // One block now holds the whole file, so its ten bytes arrive even though the transfer never
    // reports its end.
    m_wmdm.setTransferBlockSize(65536);
    P<IInStream> stalled = in(L"/Music/a.mp3");
    // Succeeds because a read waits for its bytes and not for the end of the transfer. The
    // eleventh byte asked for below never comes, and that wait has to run out.
    stalled->readFully(data, 10);
    // Waiting for more of a transfer that never ends gives up after 30 s.
    P<IInStream> waiting = in(L"/Music/a.mp3");
    char more[11];
    DWORD start = s_clock;
    EXPECT_THROW(waiting->readFully(more, 11), CWMDError);
    EXPECT_TRUE(gaveUpAfter30Seconds(start, 2));
}

TEST_F(CWMDFileStreamTest, AReadWhoseTransferNeverBeginsFailsAfter30Seconds) {
    m_wmdm.setTransfersNeverBegin(true);
    P<IInStream> stream = in(L"/Music/a.mp3");
    char data[1];
    DWORD start = s_clock;
    EXPECT_THROW(stream->readFully(data, 1), CWMDError);
    // Nothing ever moved: the give-up comes exactly when 30 s have passed.
    EXPECT_TRUE(gaveUpAfter30Seconds(start, 0));
}

TEST_F(CWMDFileStreamTest, TheInsertStartsAtTheFirstWriteAndEachWriteReturnsOnceTaken) {
    P<IOutStream> stream = out(L"/Music/new.txt");
    EXPECT_TRUE(stream->isClosed());
    EXPECT_EQ(inserts(), 0);
    // The first write starts the insert and returns when its bytes are taken. The insert stays
    // open for more, so the second write adds to the same one.
    stream->write("abc", 3);
    EXPECT_EQ(inserts(), 1);
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl3::Insert3"), 0x00100816u);
    EXPECT_FALSE(stream->isClosed());
    stream->write("def", 3);
    EXPECT_EQ(stream->getSize(), 6);
    // The file shows up on the player after close has ended the insert; until then the bytes
    // written are not visible there.
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/new.txt"));
    stream->close();
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/new.txt"), "abcdef");
    EXPECT_TRUE(stream->isClosed());
}

TEST_F(CWMDFileStreamTest, ClosingAStreamThatWroteNothingMakesAnEmptyFile) {
    P<IOutStream> stream = out(L"/Music/empty.txt");
    // No write has started an insert, so close has to start one itself. Without it no file would
    // appear.
    stream->close();
    EXPECT_EQ(inserts(), 1);
    EXPECT_TRUE(m_wmdm.hasStorage(kPlayer, L"/Music/empty.txt"));
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/empty.txt"), "");
}

TEST_F(CWMDFileStreamTest, WritesAndClosesReportAnInsertThatCannotStartOrFails) {
    // /Music is an existing folder, so a file of that name cannot be inserted. The close after the
    // failed write reports the error again and does not pass for a success.
    P<IOutStream> folderInTheWay = out(L"/Music");
    EXPECT_THROW(folderInTheWay->write("x", 1), CWMDError);
    EXPECT_THROW(folderInTheWay->close(), CWMDError);

    m_wmdm.failCall(L"IWMDMStorageControl3::Insert3", E_ACCESSDENIED);
    P<IOutStream> refused = out(L"/Music/r.txt");
    EXPECT_THROW(refused->write("x", 1), CWMDError);
    // The refusal set above would otherwise also hit the insert of the next part.
    m_wmdm.clearFailures();

    m_wmdm.setTransferBlockSize(2);
    m_wmdm.setUnplugDuringTransfer(kPlayer, 2);
    P<IOutStream> unplugged = out(L"/Music/u.txt");
    // The player goes away after two of four bytes, while the transfer is running. Either the
    // write or the close may be the call that notices, so both stand in the try block.
    try {
        unplugged->write("abcd", 4);
        unplugged->close();
        ADD_FAILURE() << "nothing raised";
    } catch (const CWMDError& error) {
        // The message holds an HRESULT when the error carries a result other than 0, so this shows
        // that the transfer's own failure was passed on.
        EXPECT_NE(wideOf(error.getMessage()).find(L"HRESULT"), std::wstring::npos);
    }
    // An insert that broke off leaves no partial file behind.
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/u.txt"));
}

TEST_F(CWMDFileStreamTest, AnInsertThatNeverEndsFailsTheCloseAfter30Seconds) {
    m_wmdm.setTransfersNeverEnd(true);
    P<IOutStream> stream = out(L"/Music/n.txt");
    // The write succeeds, since the bytes are taken. It is close that waits for the end of the
    // insert and has to give up.
    stream->write("abc", 3);
    DWORD start = s_clock;
    EXPECT_THROW(stream->close(), CWMDError);
    EXPECT_TRUE(gaveUpAfter30Seconds(start));
}

// The player stops before it has taken the six bytes, and the transfer does not end either. A
// write without a time limit would wait for the rest for good.
TEST_F(CWMDFileStreamTest, AWriteWhoseBytesThePlayerStopsTakingFailsAfter30Seconds) {
    m_wmdm.setTransferBlockSize(2);
    m_wmdm.setInsertsEndAfter(2);
    m_wmdm.setTransfersNeverEnd(true);
    P<IOutStream> stream = out(L"/Music/w.txt");
    DWORD start = s_clock;
    EXPECT_THROW(stream->write("abcdef", 6), CWMDError);
    EXPECT_TRUE(gaveUpAfter30Seconds(start));
}

TEST_F(CWMDFileStreamTest, DeleteOnCloseRemovesTheFileOnceTheStreamIsGone) {
    {
        // The inner block drops the last reference to the stream. Deleting happens there and not
        // in close, after which the file still exists.
        P<IOutStream> stream = out(L"/Music/temp.txt", true);
        stream->write("t", 1);
        stream->close();
        EXPECT_TRUE(m_wmdm.hasStorage(kPlayer, L"/Music/temp.txt"));
    }
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/temp.txt"));
}

TEST_F(CWMDFileStreamTest, TheSourceFileGivesTheTransferItsSizeAndTheNewFileItsDates) {
    test::ScratchFolder scratch;
    P<IURI> source = toUri(stringOf(scratch.write(L"s.txt", test::bytesOf("12345"))));
    // Made directly, without the stream manager, to call setSourceFile on the class itself.
    P<CWMDFileOutStream> stream = make<CWMDFileOutStream>(wmdURI(L"/Music/s.txt").get(), 0, 2, false);
    // Has to come before the first write, because that starts the insert, and the size is wanted
    // when the transfer begins.
    stream->setSourceFile(source.get());
    stream->write("12345", 5);
    stream->close();
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/s.txt"), "12345");
    WMDM_TAG_DATATYPE type;
    std::string value;
    // Checks that a creation date was stored, not its value, which depends on when the scratch
    // file was written.
    EXPECT_TRUE(m_wmdm.metadata(kPlayer, L"/Music/s.txt", L"WMDM/FileCreationDate", &type, &value));
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
