// Reading objects off a simulated phone through the WPD input stream.
#include "kivo/imaging/win32/CWpdFileInStream.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/BoundedCall.h"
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

// The twenty characters differ from one another, so a read shows by its text which offsets it
// covered: "def" can come from offsets 13 to 15 alone. kDigits + n is therefore the text still to
// come once n bytes have been consumed.
const char kDigits[] = "0123456789abcdefghij";

P<IURI> onPhone(const wchar_t* path) {
    return makeDeviceURI(String(path), String(kPhone));
}

// Makes a single read call and cuts the string to the count it returned, so a short read shows as
// a shorter string and the end of the data as "". The count sizes the string and must not be
// negative.
std::string readString(IInStream& stream, int32_t count) {
    std::string bytes(static_cast<size_t>(count), '\0');
    bytes.resize(static_cast<size_t>(stream.read(&bytes[0], count)));
    return bytes;
}

// A phone with "digits.txt" (o20, 20 bytes) in its storage, read in chunks of 4.
class CWpdFileInStreamTest : public test::SimulatedWpdTest {
protected:
    // The tree goes in first because the added file names s1 as its parent. The small read size of
    // 4 lets a few bytes cross several chunks, which makes the device read counts below easy to
    // work out.
    CWpdFileInStreamTest() {
        test::addPhoneTree(m_wpd, kPhone);
        m_wpd.addFile(kPhone, L"o20", L"s1", L"digits.txt", kDigits);
        m_wpd.setOptimalReadSize(4);
    }
    // A derived destructor runs before those of its bases, so the global objects are cleaned up
    // while m_wpd still exists.
    ~CWpdFileInStreamTest() override { CGlobalObjFactory::getFactory().cleanup(); }

    // The default path is made of object ids; tests may also pass the readable form
    // "/Phone/digits.txt", which reaches the same object.
    P<CWpdFileInStream> open(const wchar_t* path = L"/s1/o20") { return make<CWpdFileInStream>(onPhone(path), 0); }
    // Counts the calls that got as far as the simulated device stream. A request answered from the
    // cache leaves the number unchanged, which is how the tests tell the two apart.
    int deviceReads() const { return m_wpd.callCount(L"IStream::Read"); }
};

// With chunks of 4, the first one-byte read fetches offsets 0 to 3, and the next three bytes cost
// no device call.
TEST_F(CWpdFileInStreamTest, DeviceReadsAskWholeChunksAndLaterReadsComeFromTheCache) {
    P<CWpdFileInStream> stream = open(L"/Phone/digits.txt");
    EXPECT_EQ(stream->getSize(), 20);
    EXPECT_EQ(readString(*stream, 1), "0");
    EXPECT_EQ(deviceReads(), 1);
    EXPECT_EQ(readString(*stream, 3), "123");
    EXPECT_EQ(deviceReads(), 1);
    EXPECT_EQ(stream->getPosition(), 4);
    // Two whole chunks straight through, the last byte out of a third.
    EXPECT_EQ(readString(*stream, 9), "456789abc");
    // One earlier read plus three: offsets 4 to 7, 8 to 11, and 12 to 15, of which just "c" is
    // handed out. The "def" left in the cache answers the next request.
    EXPECT_EQ(deviceReads(), 4);
    EXPECT_EQ(readString(*stream, 3), "def");
    EXPECT_EQ(deviceReads(), 4);
    // The position is 16 here, so the skip passes "g" and "h" and leaves two bytes for a request
    // of 100. At the end, read and skip report 0 and raise nothing.
    EXPECT_EQ(stream->skip(2), 2);
    EXPECT_EQ(readString(*stream, 100), "ij");
    EXPECT_TRUE(stream->isEndOfStream());
    EXPECT_EQ(readString(*stream, 5), "");
    EXPECT_EQ(stream->skip(5), 0);
}

TEST_F(CWpdFileInStreamTest, ShortDeviceReadsStillFillEveryRequest) {
    // The device now gives fewer bytes than the 4 asked of it, so the stream has to keep asking
    // until a request is filled and may not take a short answer for the end of the data.
    m_wpd.setReadLimit(3);
    P<CWpdFileInStream> stream = open();
    char buffer[20];
    stream->readFully(buffer, 13);
    EXPECT_EQ(std::string(buffer, 13), "0123456789abc");
    stream->skipFully(2);
    // 13 bytes read and 2 skipped leave 5, so a plain read of 20 comes back short where an exact
    // read would raise.
    EXPECT_EQ(readString(*stream, 20), "fghij");
}

TEST_F(CWpdFileInStreamTest, AnExactReadBeyondTheDataRaisesAndConsumesNothing) {
    P<CWpdFileInStream> stream = open();
    EXPECT_EQ(readString(*stream, 2), "01");
    char buffer[32];
    // At position 2 there are 18 bytes left, and 19 is the smallest request that cannot be met.
    test::Raised raised = raisedBy([&] { stream->readFully(buffer, 19); });
    EXPECT_EQ(raised.message, L"could not read any more data from wpf stream");
    EXPECT_EQ(raised.type, L"Error");
    EXPECT_EQ(stream->getPosition(), 2);
    // All 18 remaining bytes must still come. What the failed call had fetched from the device has
    // to be kept, since the device stream has already moved past it.
    EXPECT_EQ(readString(*stream, 32), std::string(kDigits + 2));
}

TEST_F(CWpdFileInStreamTest, AFailedDeviceReadKeepsThePositionAndTheBytesAlreadyFetched) {
    P<CWpdFileInStream> stream = open();
    EXPECT_EQ(readString(*stream, 4), "0123");
    // The first chunk of the next read arrives, the second fails.
    m_wpd.failCall(L"IStream::Read", E_FAIL, 1, 1);
    try {
        readString(*stream, 9);
        ADD_FAILURE() << "nothing raised";
    } catch (const CWpdImagingError& error) {
        // rfind with a start of 0 finds the text at the very beginning or not at all, so this is a
        // prefix test and whatever follows in the message is left open.
        EXPECT_EQ(wideText(error.getMessage()).rfind(L"error reading from wpd stream", 0), 0u);
    }
    EXPECT_EQ(stream->getPosition(), 4);
    // Offsets 4 to 7 arrived before offsets 8 to 11 failed. Reading on from 4 without a gap shows
    // that the fetched chunk was kept and that the stream stays usable after an error.
    EXPECT_EQ(readString(*stream, 20), std::string(kDigits + 4));
}

// Each case would wait for ever, or take bytes the cache does not hold,
// without its guard.
TEST_F(CWpdFileInStreamTest, ShortDataAndClosedStreamsRaiseWithoutSpinning) {
    enum Expected { StreamClosed, EndOfStream, NoMoreData };
    struct Case {
        const char* name;
        // Changes the simulated phone before the stream is opened; act then works on the opened
        // stream.
        std::function<void()> arrange;
        std::function<void(CWpdFileInStream&)> act;
        Expected expected;
    };
    char buffer[64];
    // In the two "data end" cases the object claims 40 bytes but holds 20, so a request for 30
    // looks valid by size and runs dry halfway. The exact skip asks for 21, one byte more than
    // there is.
    const Case cases[] = {
        {"optimal size 0, read", [&] { m_wpd.setOptimalReadSize(0); },
         [&](CWpdFileInStream& s) { s.read(buffer, 5); }, EndOfStream},
        {"optimal size 0, skip", [&] { m_wpd.setOptimalReadSize(0); }, [&](CWpdFileInStream& s) { s.skip(5); },
         EndOfStream},
        {"optimal size 0, exact read", [&] { m_wpd.setOptimalReadSize(0); },
         [&](CWpdFileInStream& s) { s.readFully(buffer, 5); }, NoMoreData},
        {"data end before the size, read", [&] { m_wpd.setNumber(kPhone, L"o20", WPD_OBJECT_SIZE, 40); },
         [&](CWpdFileInStream& s) { s.read(buffer, 30); }, EndOfStream},
        {"data end before the size, skip", [&] { m_wpd.setNumber(kPhone, L"o20", WPD_OBJECT_SIZE, 40); },
         [&](CWpdFileInStream& s) { s.skip(30); }, EndOfStream},
        {"exact skip beyond the data", [] {}, [&](CWpdFileInStream& s) { s.skipFully(21); }, EndOfStream},
        {"read after close", [] {},
         [&](CWpdFileInStream& s) {
             s.close();
             s.read(buffer, 1);
         },
         StreamClosed},
        {"exact read after close", [] {},
         [&](CWpdFileInStream& s) {
             s.close();
             s.readFully(buffer, 1);
         },
         StreamClosed},
        {"skip after close", [] {},
         [&](CWpdFileInStream& s) {
             s.close();
             s.skip(1);
         },
         StreamClosed},
    };
    for (const Case& c : cases) {
        // The phone is shared by all cases, so both settings go back to their defaults before
        // arrange changes one of them.
        m_wpd.setOptimalReadSize(4);
        m_wpd.setNumber(kPhone, L"o20", WPD_OBJECT_SIZE, 20);
        c.arrange();
        P<CWpdFileInStream> stream = open();
        // The call counter runs on through the cases, hence the difference taken below.
        int readsBefore = deviceReads();
        Expected raised = Expected(-1);
        // The time limit turns an endless loop into a failed case. Handlers are tried in order, so
        // the two specific ones stand before CError.
        ASSERT_TRUE(test::finishesWithin(10000, [&] {
            try {
                c.act(*stream);
            } catch (const CStreamClosedError&) {
                raised = StreamClosed;
            } catch (const CEndOfStreamError&) {
                raised = EndOfStream;
            } catch (const CError& error) {
                if (wideText(error.getMessage()) == L"could not read any more data from wpf stream")
                    raised = NoMoreData;
            }
        })) << c.name;
        EXPECT_EQ(raised, c.expected) << c.name;
        // Five reads of 4 fetch the 20 bytes there are, which leaves two for finding out that no
        // more will come.
        EXPECT_LE(deviceReads() - readsBefore, 7) << c.name;
        // The case name takes part in the check: cases that expect EndOfStream and have "read" in
        // their name must not have moved the position. Renaming a case can switch this check on or
        // off.
        if (c.expected == EndOfStream && std::string(c.name).find("read") != std::string::npos)
            EXPECT_EQ(stream->getPosition(), 0) << c.name;
    }
}

TEST_F(CWpdFileInStreamTest, NegativeCountsAndMissingBuffersAreRefusedBeforeTheDeviceIsAsked) {
    P<CWpdFileInStream> stream = open();
    char buffer[8];
    EXPECT_THROW(stream->read(nullptr, 5), CInvalidArgError);
    EXPECT_THROW(stream->readFully(nullptr, 5), CInvalidArgError);
    EXPECT_THROW(stream->read(buffer, -1), CInvalidArgError);
    EXPECT_THROW(stream->readFully(buffer, -1), CInvalidArgError);
    EXPECT_THROW(stream->skip(-1), CInvalidArgError);
    EXPECT_THROW(stream->skipFully(-1), CInvalidArgError);
    // No device read and an unmoved position show that the arguments are checked first. The
    // ordinary read that follows shows that the refusals did not harm the stream.
    EXPECT_EQ(deviceReads(), 0);
    EXPECT_EQ(stream->getPosition(), 0);
    EXPECT_EQ(readString(*stream, 3), "012");
}

TEST_F(CWpdFileInStreamTest, OpeningAnEmptyObjectEndsAtOnce) {
    m_wpd.addFile(kPhone, L"o21", L"s1", L"empty.txt", "");
    P<CWpdFileInStream> stream = open(L"/s1/o21");
    // The end is known before anything is read. A plain read then returns nothing, while an exact
    // read of a single byte raises.
    EXPECT_TRUE(stream->isEndOfStream());
    EXPECT_EQ(readString(*stream, 4), "");
    char byte;
    EXPECT_EQ(raisedBy([&] { stream->readFully(&byte, 1); }).message, L"could not read any more data from wpf stream");
}

// Without a size the object's data would read as empty.
TEST_F(CWpdFileInStreamTest, AnObjectWithoutASizeIsReadAsFarAsItsStreamReaches) {
    // Nothing here sets WPD_OBJECT_SIZE, yet the stream must report the 6 bytes of data as its
    // size.
    m_wpd.addObject(kPhone, L"o22", L"s1");
    m_wpd.setText(kPhone, L"o22", WPD_OBJECT_NAME, L"nosize.bin");
    m_wpd.setData(kPhone, L"o22", "abcdef", 6);
    P<CWpdFileInStream> stream = open(L"/s1/o22");
    EXPECT_EQ(stream->getSize(), 6);
    EXPECT_EQ(readString(*stream, 10), "abcdef");
}

TEST_F(CWpdFileInStreamTest, TheURIFollowsTheRegistrationFlagAndClosingEndsTheConnection) {
    P<CWpdFileInStream> stream = open(L"/Phone/digits.txt");
    EXPECT_EQ(m_wpd.openConnections(kPhone), 1);
    // The stream was opened by its readable path but answers with object ids while the flag is
    // off. Turning the flag on changes the answer of the same open stream.
    EXPECT_EQ(wideText(stream->getURI()->toString()), wideText(onPhone(L"/s1/o20")->toString()));
    getGlobalInstance<IImaging>()->setRegistrationFlag(true);
    EXPECT_EQ(wideText(stream->getURI()->toString()), wideText(onPhone(L"/Phone/digits.txt")->toString()));
    EXPECT_FALSE(stream->isClosed());
    stream->close();
    EXPECT_TRUE(stream->isClosed());
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
    stream->close();
    // The stream is let go before the cleanup, because a reference still held here would keep
    // objects alive and spoil the final check.
    stream = nullptr;
    CGlobalObjFactory::getFactory().cleanup();
    EXPECT_TRUE(allReleased());
}

TEST_F(CWpdFileInStreamTest, EachFailedStepOfOpeningRaisesItsMessage) {
    // Only the last Open and Content of the constructor are the stream's own;
    // the URI conversions and the size query come first.
    open();
    // Counting starts after a first opening, and the difference over a second gives the calls one
    // opening makes. Calls made just once, in the first, do not distort it.
    int opens = m_wpd.callCount(L"IPortableDevice::Open");
    int contents = m_wpd.callCount(L"IPortableDevice::Content");
    open();
    opens = m_wpd.callCount(L"IPortableDevice::Open") - opens;
    contents = m_wpd.callCount(L"IPortableDevice::Content") - contents;
    struct Case {
        const wchar_t* call;
        // The number of calls let through before one fails. If an opening made three Open calls,
        // opens - 1 would be 2 and the third would fail.
        int skip;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"CoCreateInstance:PortableDevice", 0, L"could not create portable device for file transfer"},
        {L"IPortableDevice::Open", opens - 1, L"could not open device for file transfer"},
        {L"IPortableDevice::Content", contents - 1, L"could not create device content for file transfer"},
        {L"IPortableDeviceContent::Transfer", 0, L"could not create device resources for file transfer"},
        {L"IPortableDeviceResources::GetStream", 0, L"could not create stream for file transfer"},
    };
    for (const Case& c : cases) {
        m_wpd.clearFailures();
        m_wpd.failCall(c.call, E_ACCESSDENIED, c.skip, 1);
        test::Raised raised = raisedBy([&] { open(); });
        EXPECT_EQ(raised.message.rfind(c.message, 0), 0u) << raised.message;
        // A constructor that throws gets no destructor call, so a connection opened before the
        // failing step has to be closed on the way out.
        EXPECT_EQ(m_wpd.openConnections(kPhone), 0) << c.call;
    }
    m_wpd.clearFailures();
    // With the failures cleared, these errors come from the paths themselves: one names no object,
    // the other a folder.
    EXPECT_THROW(open(L"/s1/nothing.txt"), CFileNotFoundError);
    EXPECT_THROW(open(L"/s1/o1/"), CFileNotFoundError);
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
