// The stream factory of "wmd" URIs: which URIs and kinds it serves, its
// refusals, and its registration while the media-player file system lives.
#include "kivo/filesystem/wmd/win32/CWMDStreamFactory.h"

#include "kivo/CFakeStreamFactory.h"
#include "kivo/CURI.h"
#include "kivo/IIOStream.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/IResetableIOStream.h"
#include "kivo/IResetableInStream.h"
#include "kivo/IResetableOutStream.h"
#include "kivo/ISeekableIOStream.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/RaisedBy.h"
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"
#include "kivo/filesystem/wmd/win32/SimulatedTransferTest.h"

#include <functional>
#include <string>
#include <vector>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::kPlayer;
using test::raisedBy;

// Each test starts with a simulated player that holds one file, /Music/a.mp3, and a factory made
// directly, so the first two tests don't depend on what the stream manager has registered.
class CWMDStreamFactoryTest : public test::SimulatedTransferTest {
protected:
    CWMDStreamFactoryTest() { m_wmdm.addFile(kPlayer, L"/Music/a.mp3", "abc"); }
    P<CWMDStreamFactory> m_factory = make<CWMDStreamFactory>();
};

TEST_F(CWMDStreamFactoryTest, OnlyAbsoluteWmdURIsAreServed) {
    P<IURI> file = CURI::create(String("file:///C:/a.txt"));
    EXPECT_FALSE(m_factory->tryOpenInStream(*file, 1));
    EXPECT_FALSE(m_factory->tryOpenOutStream(*file, 0, 2, false));
    // raisedBy keeps the type and message of the error, so the two raising forms can be compared.
    // Both give one text, which names the URI and the factory but no direction.
    test::Raised refused = raisedBy([&] { m_factory->openInStream(*file, 1); });
    EXPECT_EQ(refused.type, L"Error");
    EXPECT_EQ(refused.message, L"uri file:///C:/a.txt invalid for CWMDStreamFactory");
    EXPECT_EQ(raisedBy([&] { m_factory->openOutStream(*file, 0, 2, false); }).message, refused.message);
    P<IURI> relative = CURI::create(String("a.mp3"));
    EXPECT_FALSE(m_factory->tryOpenInStream(*relative, 1));

    // A file the player does not have is null from the try form.
    EXPECT_FALSE(m_factory->tryOpenInStream(*wmdURI(L"/Music/none.mp3"), 1));
    EXPECT_TRUE(m_factory->tryOpenInStream(*wmdURI(L"/Music/a.mp3"), 1));
    // b.mp3 is not on the player: an out stream opens for a new name, while an in stream needs the
    // file.
    EXPECT_TRUE(m_factory->tryOpenOutStream(*wmdURI(L"/Music/b.mp3"), 0, 2, false));
}

// The URI is that of a.mp3, which does open as a plain in stream, so the refusals come from the
// kind of stream and not from a missing file.
TEST_F(CWMDStreamFactoryTest, ResetableSeekableAndInOutStreamsAreRefused) {
    P<IURI> uri = wmdURI(L"/Music/a.mp3");
    EXPECT_FALSE(m_factory->tryOpenResetableInStream(*uri, 1));
    EXPECT_FALSE(m_factory->tryOpenSeekableInStream(*uri, 1));
    EXPECT_FALSE(m_factory->tryOpenResetableOutStream(*uri, 0, 2, false));
    EXPECT_FALSE(m_factory->tryOpenSeekableOutStream(*uri, 0, 2, false));
    EXPECT_FALSE(m_factory->tryOpenIOStream(*uri, 0, 2, false));
    EXPECT_FALSE(m_factory->tryOpenResetableIOStream(*uri, 0, 2, false));
    EXPECT_FALSE(m_factory->tryOpenSeekableIOStream(*uri, 0, 2, false));
    struct Case {
        std::function<void()> open;
        const wchar_t* message;
    };
    // The lambdas hold uri by reference and run in the loop below, while it is still in scope. The
    // three IO kinds share one message.
    const Case cases[] = {
        {[&] { m_factory->openResetableInStream(*uri, 1); }, L"WMD in streams are not resetable"},
        {[&] { m_factory->openSeekableInStream(*uri, 1); }, L"WMD in streams are not seekable"},
        {[&] { m_factory->openResetableOutStream(*uri, 0, 2, false); }, L"WMD out streams are not resetable"},
        {[&] { m_factory->openSeekableOutStream(*uri, 0, 2, false); }, L"WMD out streams are not seekable"},
        {[&] { m_factory->openIOStream(*uri, 0, 2, false); }, L"WMD IO streams could not be created"},
        {[&] { m_factory->openResetableIOStream(*uri, 0, 2, false); }, L"WMD IO streams could not be created"},
        {[&] { m_factory->openSeekableIOStream(*uri, 0, 2, false); }, L"WMD IO streams could not be created"},
    };
    for (const Case& c : cases) {
        test::Raised raised = raisedBy(c.open);
        EXPECT_EQ(raised.message, c.message);
        EXPECT_EQ(raised.type, L"Error");
    }
}

TEST_F(CWMDStreamFactoryTest, TheFileSystemRegistersItsFactoryWhileItLives) {
    P<IURI> uri = wmdURI(L"/Music/a.mp3");
    P<IStreamManager> manager = getGlobalInstance<IStreamManager>();
    // Has to come before the file system is requested: that request registers the factory, and the
    // same call then succeeds.
    EXPECT_FALSE(manager->tryOpenInStream(*uri, 1));
    P<CWMDFileSystem> fileSystem = getGlobalInstance<CWMDFileSystem>();
    EXPECT_TRUE(manager->tryOpenInStream(*uri, 1));
    P<IStreamFactory> another = fileSystem->createStreamFactory(nullptr);
    ASSERT_TRUE(another);
    // The first factory is still held here, so different addresses prove that each call makes a
    // new object.
    EXPECT_NE(another.get(), fileSystem->createStreamFactory(nullptr).get());
    EXPECT_TRUE(another->tryOpenInStream(*uri, 1));
}

TEST_F(CWMDStreamFactoryTest, ADestroyedFileSystemTakesItsFactoryAlong) {
    // A factory added after the file system's is asked only once the file
    // system's no longer serves "wmd" URIs.
    std::vector<std::string> asked;
    P<kivotest::CFakeStreamFactory> later = make<kivotest::CFakeStreamFactory>("later", &asked);
    P<IStreamManager> manager = getGlobalInstance<IStreamManager>();
    // No such player exists, yet an out stream opens for it, so the answer depends on the factory
    // being registered and not on a device.
    P<IURI> uri = wmdURI(L"/Music/b.mp3", L"no-such-player");
    {
        // A file system of its own in an inner scope, not the global instance, so that it ends at
        // the closing brace. It must exist before the later factory is added, because the manager
        // asks in the order of adding.
        P<CWMDFileSystem> fileSystem = make<CWMDFileSystem>();
        manager->addStreamFactory(later.get());
        EXPECT_TRUE(manager->tryOpenOutStream(*uri, 0, 2, false));
        EXPECT_TRUE(asked.empty());
    }
    // The result doesn't matter here, only that the request now gets through to the later factory.
    manager->tryOpenOutStream(*uri, 0, 2, false);
    EXPECT_EQ(asked, std::vector<std::string>{"later: tryOpenOutStream"});
    // The manager is global and outlives this test, while the fake factory records into a local
    // vector.
    manager->removeStreamFactory(later.get());
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
