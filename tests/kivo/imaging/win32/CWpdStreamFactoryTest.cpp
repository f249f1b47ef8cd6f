// The stream factory of "wpd" URIs, alone and as the stream manager reaches it.
#include "kivo/imaging/win32/CWpdStreamFactory.h"

#include "kivo/CGlobalObjFactory.h"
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
#include "kivo/TestText.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/CWpdFileInStream.h"
#include "kivo/imaging/win32/CWpdFileOutStream.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/imaging/win32/WpdPhoneTree.h"

#include <functional>
#include <string>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::kPhone;
using test::raisedBy;
using test::wideText;

// Gives a URI for a path on the simulated phone, with the phone's id in the fragment. Segments may
// be names or object ids, and the tests below use both.
P<IURI> onPhone(const wchar_t* path) {
    return makeDeviceURI(String(path), String(kPhone));
}

class CWpdStreamFactoryTest : public test::SimulatedWpdTest {
protected:
    // The phone gets its tree of storages, folders and files before a test body runs, so paths
    // such as "/Phone/other.doc" resolve.
    CWpdStreamFactoryTest() : m_factory(make<CWpdStreamFactory>()) { test::addPhoneTree(m_wpd, kPhone); }
    ~CWpdStreamFactoryTest() override { CGlobalObjFactory::getFactory().cleanup(); }

    P<CWpdStreamFactory> m_factory;
};

// A refused URI has two outcomes: the try methods answer null, and the plain open methods raise an
// error that quotes the URI. A URI without a scheme is refused just like one with another scheme.
TEST_F(CWpdStreamFactoryTest, OnlyAbsoluteWpdURIsAreServed) {
    P<IURI> file = CURI::create(String("file:///C:/x.txt"));
    P<IURI> relative = CURI::create(String("s1/o5"));
    for (const P<IURI>& uri : {file, relative}) {
        EXPECT_EQ(m_factory->tryOpenInStream(*uri, 0).get(), nullptr) << wideText(uri->toString());
        EXPECT_EQ(m_factory->tryOpenOutStream(*uri, 0, 2, false).get(), nullptr) << wideText(uri->toString());
    }
    EXPECT_EQ(raisedBy([&] { m_factory->openInStream(*file, 0); }).message,
              L"uri file:///C:/x.txt invalid for CWpdStreamFactory");
    EXPECT_EQ(raisedBy([&] { m_factory->openOutStream(*file, 0, 2, false); }).message,
              L"uri file:///C:/x.txt invalid for CWpdStreamFactory");

    P<IInStream> input = m_factory->tryOpenInStream(*onPhone(L"/Phone/other.doc"), 0);
    ASSERT_TRUE(dynamic_cast<CWpdFileInStream*>(input.get()));
    // The buffer is zeroed and larger than the content, so the four bytes read are followed by a
    // terminator and can be compared as a string.
    char text[8] = {};
    // Asking for 8 bytes where only 4 exist is no error; the count says how many arrived.
    EXPECT_EQ(input->read(text, 8), 4);
    EXPECT_EQ(std::string(text), "text");
    // An accepted URI lets the stream's own errors out.
    EXPECT_ANY_THROW(m_factory->tryOpenInStream(*onPhone(L"/Phone/nothing.txt"), 0));
    // Delete-on-close means nothing on a device: the object stays.
    P<IOutStream> output = m_factory->openOutStream(*onPhone(L"/Phone/kept.txt"), 0, 2, true);
    // The target size is set through the concrete class, so the cast has to succeed before the
    // test can go on.
    auto* wpdOutput = dynamic_cast<CWpdFileOutStream*>(output.get());
    ASSERT_TRUE(wpdOutput);
    // The size is announced before the first write and equals the two bytes of "ok" that follow.
    wpdOutput->setTargetFileSize(2);
    output->write("ok", 2);
    output->close();
    // The stream is dropped before the device is inspected. wpdOutput only borrows from output and
    // must not be used past this point.
    output = nullptr;
    // The test did not choose the id of the new object, so it finds it by name below the storage
    // s1.
    EXPECT_EQ(m_wpd.data(kPhone, m_wpd.childNamed(kPhone, L"s1", L"kept.txt").c_str()), "ok");
}

TEST_F(CWpdStreamFactoryTest, TheOtherKindsAreRefusedForEveryURI) {
    P<IURI> uri = onPhone(L"/s1/o5");
    IURI& u = *uri;
    EXPECT_EQ(m_factory->tryOpenResetableInStream(u, 0).get(), nullptr);
    EXPECT_EQ(m_factory->tryOpenSeekableInStream(u, 0).get(), nullptr);
    EXPECT_EQ(m_factory->tryOpenResetableOutStream(u, 0, 2, false).get(), nullptr);
    EXPECT_EQ(m_factory->tryOpenSeekableOutStream(u, 0, 2, false).get(), nullptr);
    EXPECT_EQ(m_factory->tryOpenIOStream(u, 0, 2, false).get(), nullptr);
    EXPECT_EQ(m_factory->tryOpenResetableIOStream(u, 0, 2, false).get(), nullptr);
    EXPECT_EQ(m_factory->tryOpenSeekableIOStream(u, 0, 2, false).get(), nullptr);
    struct Case {
        std::function<void()> open;
        const wchar_t* message;
    };
    // The lambdas capture the URI and the fixture by reference and are run within this test. The
    // last entry passes a file URI and still gets the message about the kind of stream, so for
    // these kinds the scheme makes no difference.
    const Case cases[] = {
        {[&] { m_factory->openResetableInStream(u, 0); }, L"Wia in streams are not resetable"},
        {[&] { m_factory->openSeekableInStream(u, 0); }, L"Wia in streams are not seekable"},
        {[&] { m_factory->openResetableOutStream(u, 0, 2, false); }, L"Wia out streams are not resetable"},
        {[&] { m_factory->openSeekableOutStream(u, 0, 2, false); }, L"Wia out streams are not seekable"},
        {[&] { m_factory->openIOStream(u, 0, 2, false); }, L"Wia IO streams could not be created"},
        {[&] { m_factory->openResetableIOStream(u, 0, 2, false); }, L"Wia IO streams could not be created"},
        {[&] { m_factory->openSeekableIOStream(u, 0, 2, false); }, L"Wia IO streams could not be created"},
        {[&] { m_factory->openSeekableIOStream(*CURI::create(String("file:///C:/x")), 0, 2, false); },
         L"Wia IO streams could not be created"},
    };
    for (const Case& c : cases) {
        test::Raised raised = raisedBy(c.open);
        EXPECT_EQ(raised.message, c.message);
        EXPECT_EQ(raised.type, L"Error");
    }
    // Refusing happens without any connection to the device, for the try methods and the raising
    // ones alike.
    EXPECT_EQ(m_wpd.callCount(L"IPortableDevice::Open"), 0);
}

TEST_F(CWpdStreamFactoryTest, TheImagingFileSystemKeepsOneFactoryRegisteredWhileItLives) {
    P<IStreamManager> streams = getGlobalInstance<IStreamManager>();
    P<IURI> report = onPhone(L"/Phone/other.doc");
    // This is the baseline: until the imaging instance is obtained, the stream manager has nothing
    // that serves a "wpd" URI.
    EXPECT_EQ(streams->tryOpenInStream(*report, 1).get(), nullptr);
    P<IImaging> imaging = getGlobalInstance<IImaging>();
    // No factory is named here; the call works because obtaining the imaging instance has
    // registered one.
    P<IInStream> input = openInStream(*report, 1);
    char text[4];
    input->readFully(text, 4);
    // The array has no room for a terminator, so the length is passed along.
    EXPECT_EQ(std::string(text, 4), "text");
    input = nullptr;
    // Each call makes a new factory, none of them the registered one.
    P<IStreamFactory> first = imaging->createStreamFactory(report);
    P<IStreamFactory> second = imaging->createStreamFactory(report);
    ASSERT_TRUE(dynamic_cast<CWpdStreamFactory*>(first.get()));
    EXPECT_NE(first.get(), second.get());
    // Removing a factory that was never registered must not take away the registered one, which
    // the next open proves.
    streams->removeStreamFactory(first);
    EXPECT_TRUE(streams->tryOpenInStream(*report, 1));
}

// Wine has no Portable Devices: a "wpd" stream cannot be had, and says why.
TEST(CWpdStreamFactorySystemTest, WithoutPortableDevicesOpeningRaisesTheImagingError) {
    P<CWpdStreamFactory> factory = make<CWpdStreamFactory>();
    P<IURI> uri = onPhone(L"/s1/o5");
    // Round 0 opens for input and round 1 for output; both need the device manager and must fail
    // with the same error.
    for (int kind = 0; kind < 2; ++kind) {
        test::Raised raised = raisedBy([&] {
            if (kind == 0)
                factory->openInStream(*uri, 0);
            else
                factory->openOutStream(*uri, 0, 2, false);
        });
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(raised.message.rfind(L"error creating the portable Device manager", 0), 0u) << raised.message;
    }
    // There is no fixture here to clean up the global factory, so the test does it itself.
    CGlobalObjFactory::getFactory().cleanup();
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
