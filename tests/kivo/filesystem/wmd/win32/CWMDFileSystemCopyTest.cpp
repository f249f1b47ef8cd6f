// The media-player file system's copyFile: local files inserted whole,
// other sources copied through streams, and the failures it raises.
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CObject.h"
#include "kivo/CURI.h"
#include "kivo/NativePath.h"
#include "kivo/RaisedBy.h"
#include "kivo/StdWString.h"
#include "kivo/StreamBytes.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/win32/SimulatedTransferTest.h"
#include "kivo/win32/ScratchFolder.h"

#include <functional>
#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::kOtherPlayer;
using test::kPlayer;
using test::raisedBy;

// Lets that many reports pass, then stops the copy, running beforeStopping
// first.
class CStopAfter : public CObject, public virtual ICopyFileProgressListener {
public:
    // The callback may be left out. A count of 0 stops the copy at its very first report.
    explicit CStopAfter(int reports, std::function<void()> beforeStopping = nullptr)
        : m_left(reports), m_beforeStopping(std::move(beforeStopping)) {}
    bool onProgress(int64_t, int64_t) override {
        // The count is read before it is lowered. With 1, the first report sees 1 and passes, and
        // the second sees 0 and stops the copy.
        if (m_left-- > 0)
            return true;
        // Calling an empty std::function would raise std::bad_function_call. If the callback
        // itself raises, the exception leaves onProgress from here and the copy gets that instead
        // of false.
        if (m_beforeStopping)
            m_beforeStopping();
        return false;
    }

private:
    int m_left;
    std::function<void()> m_beforeStopping;
};

class CWMDFileSystemCopyTest : public test::SimulatedTransferTest {
protected:
    CWMDFileSystemCopyTest() {
        // The players are set up before the file system is fetched, because it lists devices when
        // it is constructed and does not find a later one by its id.
        m_wmdm.addDevice(kOtherPlayer);
        m_wmdm.addFolder(kOtherPlayer, L"/Music");
        // At 65536 bytes a block this file takes four blocks: three full ones (196608 bytes) and a
        // last one of 3392.
        m_wmdm.addFile(kOtherPlayer, L"/Music/far.mp3", std::string(200000, 'f'));
        m_fileSystem = getGlobalInstance<CWMDFileSystem>();
    }
    P<IURI> localFile(const wchar_t* name, const std::string& content) {
        return toUri(stringOf(m_scratch.write(name, test::bytesOf(content))));
    }

    // Declared before the file system, so it is destroyed after that reference is gone.
    test::ScratchFolder m_scratch;
    P<CWMDFileSystem> m_fileSystem;
};

TEST_F(CWMDFileSystemCopyTest, ALocalFileIsInsertedWhole) {
    P<IURI> source = localFile(L"a.mp3", "local");
    m_fileSystem->copyFile(source.get(), wmdURI(L"/Music/a.mp3").get(), false, nullptr);
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/a.mp3"), "local");
    // The mode tells the two ways of copying apart: a local file inserted whole gets this value, a
    // copy through streams gets 0x00100816.
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl3::Insert3"), 0x00100805u);

    // The target now exists, so false as the third argument raises. The message quotes the
    // target's whole URI, not just its path.
    test::Raised exists = raisedBy([&] { m_fileSystem->copyFile(source.get(), wmdURI(L"/Music/a.mp3").get(), false, nullptr); });
    EXPECT_EQ(exists.message,
              L"Target file \"" + test::wideText(wmdURI(L"/Music/a.mp3")->toString()) + L"\" does already exist.");
    // With true the existing file is replaced. The new name comes from the target URI, so the
    // source may be called b.mp3.
    m_fileSystem->copyFile(localFile(L"b.mp3", "newer").get(), wmdURI(L"/Music/a.mp3").get(), true, nullptr);
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/a.mp3"), "newer");
}

TEST_F(CWMDFileSystemCopyTest, AFailedInsertIsRaisedWithItsResult) {
    // E_ACCESSDENIED is 0x80070005. Read as a signed 32-bit number it is -2147024891, the form in
    // which the message must carry it.
    m_wmdm.failCall(L"IWMDMStorageControl3::Insert3", E_ACCESSDENIED);
    try {
        m_fileSystem->copyFile(localFile(L"a.mp3", "x").get(), wmdURI(L"/Music/a.mp3").get(), false, nullptr);
        ADD_FAILURE() << "nothing raised";
    } catch (const CWMDError& error) {
        EXPECT_NE(test::wideText(error.getMessage()).find(L"-2147024891"), std::wstring::npos)
            << test::wideText(error.getMessage());
    }
    // Otherwise the next copy would fail from the injected error and prove nothing about the
    // missing folder.
    m_wmdm.clearFailures();
    // Into a folder the player does not have: nothing is made on the way.
    EXPECT_THROW(m_fileSystem->copyFile(localFile(L"a.mp3", "x").get(), wmdURI(L"/None/a.mp3").get(), false, nullptr),
                 CWMDError);
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/None"));
}

TEST_F(CWMDFileSystemCopyTest, OtherSourcesAreCopiedThroughStreams) {
    // Both ends are "wmd" URIs, so there is no local file to hand over and the content has to be
    // read from one player and written to the other.
    m_fileSystem->copyFile(wmdURI(L"/Music/far.mp3", kOtherPlayer).get(), wmdURI(L"/Music/near.mp3").get(), false,
                           nullptr);
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/near.mp3"), std::string(200000, 'f'));
    EXPECT_EQ(m_wmdm.lastMode(L"IWMDMStorageControl3::Insert3"), 0x00100816u);
}

TEST_F(CWMDFileSystemCopyTest, AStoppedStreamCopyLeavesNoNewFile) {
    // Stopped after the first of four blocks, and before the first.
    for (int reports : {1, 0}) {
        // A listener uses up its count, so each round needs a fresh one. With 1 the copy stops at
        // the second report, with 0 at the first.
        P<CStopAfter> listener = make<CStopAfter>(reports);
        // A stop is not an error: copyFile returns normally. Overwriting is off, so a file left by
        // the first round would also make the second one raise.
        m_fileSystem->copyFile(wmdURI(L"/Music/far.mp3", kOtherPlayer).get(), wmdURI(L"/Music/near.mp3").get(),
                               false, listener.get());
        EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/near.mp3")) << reports;
    }
    // The file a stopped copy would have replaced stays as it was.
    m_wmdm.addFile(kPlayer, L"/Music/near.mp3", "old");
    // Overwriting is allowed here, yet the old content may go only once the new file is complete.
    P<CStopAfter> listener = make<CStopAfter>(1);
    m_fileSystem->copyFile(wmdURI(L"/Music/far.mp3", kOtherPlayer).get(), wmdURI(L"/Music/near.mp3").get(), true,
                           listener.get());
    EXPECT_EQ(m_wmdm.data(kPlayer, L"/Music/near.mp3"), "old");

    // A source that cannot be opened makes no file either.
    EXPECT_ANY_THROW(m_fileSystem->copyFile(wmdURI(L"/Music/none.mp3", kOtherPlayer).get(),
                                            wmdURI(L"/Music/other.mp3").get(), false, nullptr));
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/other.mp3"));
}

TEST_F(CWMDFileSystemCopyTest, AnEndThatComesTooLateKeepsTheCompletedFileOnlyWhereItReplacedOne) {
    // The player makes the file of the first of four blocks; the copy stops,
    // or its listener raises, at the next report, once the player has ended
    // the insert.
    m_wmdm.setInsertsEndAfter(65536);
    // A null before means that the target does not exist yet; raises chooses between a listener
    // that stops and one that throws.
    struct Case {
        const wchar_t* path;
        const char* before;
        bool raises;
    };
    // The four cases pair a new or an existing target with a stop or an exception. Each has its
    // own path, so no case meets a file left by another.
    const Case cases[] = {{L"/Music/new.mp3", nullptr, false},
                          {L"/Music/old.mp3", "old", false},
                          {L"/Music/new2.mp3", nullptr, true},
                          {L"/Music/old2.mp3", "old", true}};
    for (const Case& c : cases) {
        if (c.before)
            m_wmdm.addFile(kPlayer, c.path, c.before);
        P<CStopAfter> listener = make<CStopAfter>(1, [&] {
            // Without this wait the stop could still reach a running insert, and the outcome would
            // depend on timing.
            m_wmdm.waitForTransfers(10000);
            if (c.raises)
                throw CInvalidArgError(String("listener"), String("onProgress"));
        });
        // raisedBy gives the text "(nothing raised)" when the call returns normally, which the
        // next check compares with the expectation of the case.
        test::Raised raised = raisedBy([&] {
            m_fileSystem->copyFile(wmdURI(L"/Music/far.mp3", kOtherPlayer).get(), wmdURI(c.path).get(), true,
                                   listener.get());
        });
        EXPECT_EQ(raised.message != L"(nothing raised)", c.raises) << c.path << ": " << raised.message;
        // A replaced file holds the 65536 new bytes, as "old" can no longer be brought back; a
        // newly made one is removed. Comparing inside EXPECT_TRUE keeps a failure from printing
        // the whole content.
        if (c.before)
            EXPECT_TRUE(m_wmdm.data(kPlayer, c.path) == std::string(65536, 'f'))
                << c.path << ": " << m_wmdm.data(kPlayer, c.path).size() << " bytes";
        else
            EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, c.path)) << c.path;
    }
}

TEST_F(CWMDFileSystemCopyTest, UnusableURIsAreRefusedBeforeAnyDeviceCall) {
    P<IURI> source = localFile(L"a.mp3", "x");
    P<IURI> folder = wmdURI(L"/Music/");
    // The trailing slash makes the target a folder, which is an invalid argument. A target that is
    // a local file is a different error, CMethodNotImplementedError.
    EXPECT_THROW(m_fileSystem->copyFile(source.get(), folder.get(), false, nullptr), CInvalidArgError);
    EXPECT_THROW(m_fileSystem->copyFile(source.get(), source.get(), false, nullptr), CMethodNotImplementedError);
    struct Case {
        P<IURI> target;
        const wchar_t* message;
    };
    // The device id is the part after "#". The first URI has a path but no id, the second an id
    // but no path, and the third has both but names a device that is not listed.
    const Case cases[] = {
        {CURI::create(String("wmd:///Music/a.mp3")), L"Missing device id in given target URI."},
        {CURI::create(String("wmd://#player")), L"Missing path in given target URI."},
        {wmdURI(L"/Music/a.mp3", L"unknown-device"), L"No device with given id."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raisedBy([&] { m_fileSystem->copyFile(source.get(), c.target.get(), false, nullptr); }).message,
                  c.message);
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
