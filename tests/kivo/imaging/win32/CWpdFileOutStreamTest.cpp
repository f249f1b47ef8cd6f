// Writing new objects onto a simulated phone through the WPD output stream.
#include "kivo/imaging/win32/CWpdFileOutStream.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/BoundedCall.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/imaging/win32/WpdPhoneTree.h"
#include "kivo/win32/ScratchFolder.h"

#include <functional>
#include <string>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::kPhone;
using test::raisedBy;
using test::wideText;

P<IURI> onPhone(const wchar_t* path) {
    return makeDeviceURI(String(path), String(kPhone));
}

std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toString()) : L"(null)";
}

class CWpdFileOutStreamTest : public test::SimulatedWpdTest {
protected:
    // Whole chunks are 4 bytes long in these tests, so the number of device writes follows from
    // the lengths passed to write().
    CWpdFileOutStreamTest() {
        test::addPhoneTree(m_wpd, kPhone);
        m_wpd.setOptimalWriteSize(4);
    }
    ~CWpdFileOutStreamTest() override { CGlobalObjFactory::getFactory().cleanup(); }

    // Opening does not put anything on the phone yet. The object is created once setTargetFileSize
    // or setSourceFile has told the stream its size, and it appears in its folder at close().
    P<CWpdFileOutStream> open(const P<IURI>& target) { return make<CWpdFileOutStream>(target, 0, 2, false); }
    int deviceWrites() const { return m_wpd.callCount(L"IStream::Write"); }
    // Returns the object id, or an empty string when the folder has no child of that name. New
    // objects get their ids from the phone, so tests have to look them up by name.
    std::wstring childOf(const wchar_t* parent, const wchar_t* name) const {
        return m_wpd.childNamed(kPhone, parent, name);
    }
};

TEST_F(CWpdFileOutStreamTest, WritesBeforeTheSizeIsKnownAreRefusedAndCreateNothing) {
    P<CWpdFileOutStream> stream = open(onPhone(L"/Phone/DCIM/new.jpg"));
    // A stream that does not know its size has no device stream behind it and counts as closed,
    // with no optimal buffer size either.
    EXPECT_TRUE(stream->isClosed());
    EXPECT_EQ(stream->getOptimalBufferSize(), 0u);
    try {
        stream->write("abc", 3);
        ADD_FAILURE() << "nothing raised";
    } catch (const CWpdImagingError& error) {
        std::wstring message = wideText(error.getMessage());
        EXPECT_EQ(message.rfind(L"Target file size or source file not initialized.", 0), 0u) << message;
        EXPECT_NE(message.find(L"E_POINTER"), std::wstring::npos) << message;
        EXPECT_EQ(wideText(error.getType()), L"CWpdFileOutStream");
    }
    // Closing a stream that was never given a size must be harmless too and must not create an
    // empty object.
    stream->close();
    EXPECT_EQ(m_wpd.callCount(L"IPortableDeviceContent::CreateObjectWithPropertiesAndData"), 0);
    EXPECT_EQ(childOf(L"o1", L"new.jpg"), L"");
}

TEST_F(CWpdFileOutStreamTest, WholeChunksGoAtOnceAndTheRestAtFlushOrClose) {
    P<CWpdFileOutStream> stream = open(onPhone(L"/Phone/DCIM/new.jpg"));
    stream->setTargetFileSize(17);
    EXPECT_FALSE(stream->isClosed());
    EXPECT_EQ(stream->getOptimalBufferSize(), 4u);
    // 14 bytes make three chunks of 4, sent at once, and leave "cd" in the buffer.
    stream->write("0123456789ab" "cd", 14);
    EXPECT_EQ(deviceWrites(), 3);
    EXPECT_EQ(stream->getPosition(), 14);
    // Size and position count what was passed to write(), including the two buffered bytes, and
    // not the 17 announced.
    EXPECT_EQ(stream->getSize(), 14);
    // The flush sends the two leftover bytes as a short chunk, the fourth write. The next two
    // calls add 1 and 2 bytes, still less than a chunk, so the count stays at 4.
    stream->flush();
    EXPECT_EQ(deviceWrites(), 4);
    stream->write("e", 1);
    stream->write("fg", 2);
    EXPECT_EQ(deviceWrites(), 4);
    // Nothing is on the device before the commit.
    EXPECT_EQ(childOf(L"o1", L"new.jpg"), L"");
    // The close sends the rest, shorter than a chunk.
    stream->close();
    EXPECT_EQ(deviceWrites(), 5);
    EXPECT_TRUE(stream->isClosed());
    std::wstring id = childOf(L"o1", L"new.jpg");
    ASSERT_NE(id, L"");
    EXPECT_EQ(m_wpd.data(kPhone, id.c_str()), "0123456789abcdefg");
    // After the close the URI names the new object by its ids, although the stream was opened with
    // a readable path.
    EXPECT_EQ(textOf(stream->getURI()), textOf(onPhone((L"/s1/o1/" + id).c_str())));

    // The target's .jpg ending decides both the format and the content type. Each PROPVARIANT
    // fetched here may own memory, such as the GUID behind puuid, and is cleared after use.
    PROPVARIANT format = m_wpd.property(kPhone, id.c_str(), WPD_OBJECT_FORMAT);
    EXPECT_TRUE(format.vt == VT_CLSID && *format.puuid == WPD_OBJECT_FORMAT_EXIF);
    PropVariantClear(&format);
    PROPVARIANT type = m_wpd.property(kPhone, id.c_str(), WPD_OBJECT_CONTENT_TYPE);
    EXPECT_TRUE(type.vt == VT_CLSID && *type.puuid == WPD_CONTENT_TYPE_IMAGE);
    PropVariantClear(&type);
    PROPVARIANT size = m_wpd.property(kPhone, id.c_str(), WPD_OBJECT_SIZE);
    EXPECT_EQ(size.uhVal.QuadPart, 17u);
    PropVariantClear(&size);
    // A second close must not commit again, and the connection is already gone after the first.
    stream->close();
    EXPECT_EQ(m_wpd.callCount(L"IStream::Commit"), 1);
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

TEST_F(CWpdFileOutStreamTest, NegativeCountsAndMissingBytesAreRefusedBeforeTheDeviceIsAsked) {
    P<CWpdFileOutStream> stream = open(onPhone(L"/Phone/DCIM/new.jpg"));
    stream->setTargetFileSize(4);
    EXPECT_THROW(stream->write(nullptr, 4), CInvalidArgError);
    EXPECT_THROW(stream->write("abcd", -1), CInvalidArgError);
    EXPECT_EQ(deviceWrites(), 0);
    // The refused calls neither moved the position nor buffered anything, so the four bytes that
    // follow make exactly one whole chunk and go out at once.
    EXPECT_EQ(stream->getPosition(), 0);
    stream->write("abcd", 4);
    EXPECT_EQ(deviceWrites(), 1);
}

TEST_F(CWpdFileOutStreamTest, TargetsWithoutAFolderOnTheDeviceGoUnderTheDeviceObject) {
    // A path without a folder, one without a leading slash and one whose folder does not exist all
    // end up directly under the device object; the unknown folder is not an error.
    const wchar_t* paths[] = {L"/top.txt", L"top.txt", L"/nowhere/top.txt"};
    for (const wchar_t* path : paths) {
        P<IURI> target = makeDeviceURI(String(path), String(kPhone));
        P<CWpdFileOutStream> stream = open(target);
        stream->setTargetFileSize(1);
        stream->write("x", 1);
        stream->close();
        std::wstring id = childOf(L"DEVICE", L"top.txt");
        EXPECT_NE(id, L"") << path;
        EXPECT_EQ(textOf(stream->getURI()), textOf(onPhone((L"/" + id).c_str()))) << path;
        // The next case finds no object of that name left over.
        EXPECT_TRUE(getGlobalInstance<IImaging>()->deleteFile(stream->getURI(), false)) << path;
    }
}

TEST_F(CWpdFileOutStreamTest, SizesAndSourcesThatCannotBeUsedAreRefused) {
    test::ScratchFolder scratch;
    // Five bytes of value 7, matching the "\7\7\7\7\7" written further down, so the announced size
    // and the data agree.
    scratch.write(L"photo.png", std::vector<uint8_t>(5, 7));
    struct Case {
        const char* name;
        std::function<void(CWpdFileOutStream&)> act;
        const wchar_t* message;
    };
    // A source has to be an existing file: a missing one, a local folder and a folder on the phone
    // are refused with the same message. The negative size has its own.
    const Case cases[] = {
        {"negative size", [](CWpdFileOutStream& s) { s.setTargetFileSize(-1); },
         L"Tried to set an invalid target file size"},
        {"missing source",
         [&](CWpdFileOutStream& s) { s.setSourceFile(toUri(stringOf(scratch.file(L"none.png")))); },
         L"Source file does not exist"},
        {"folder source", [&](CWpdFileOutStream& s) { s.setSourceFile(toUri(stringOf(scratch.path() + L"\\"))); },
         L"Source file does not exist"},
        {"folder on the device", [&](CWpdFileOutStream& s) { s.setSourceFile(onPhone(L"/s1/o1/")); },
         L"Source file does not exist"},
    };
    for (const Case& c : cases) {
        P<CWpdFileOutStream> stream = open(onPhone(L"/Phone/new.png"));
        test::Raised raised = raisedBy([&] { c.act(*stream); });
        EXPECT_EQ(raised.message.rfind(c.message, 0), 0u) << c.name << ": " << raised.message;
        // The four refusals carry the same result code in their text.
        EXPECT_NE(raised.message.find(L"(-2147024809)"), std::wstring::npos) << c.name << ": " << raised.message;
        EXPECT_TRUE(stream->isClosed()) << c.name;
    }
    // Arguments are checked before the phone is involved, so none of the refused calls has created
    // an object.
    EXPECT_EQ(m_wpd.callCount(L"IPortableDeviceContent::CreateObjectWithPropertiesAndData"), 0);

    // A usable source gives the new object its size and format.
    P<CWpdFileOutStream> stream = open(onPhone(L"/Phone/copy.bin"));
    // The target is called copy.bin but the expected format is PNG, so the format comes from the
    // source file and not from the target's name. The size of 5 is the source's as well.
    stream->setSourceFile(toUri(stringOf(scratch.file(L"photo.png"))));
    stream->write("\7\7\7\7\7", 5);
    stream->close();
    std::wstring id = childOf(L"s1", L"copy.bin");
    ASSERT_NE(id, L"");
    PROPVARIANT format = m_wpd.property(kPhone, id.c_str(), WPD_OBJECT_FORMAT);
    EXPECT_TRUE(format.vt == VT_CLSID && *format.puuid == WPD_OBJECT_FORMAT_PNG);
    PropVariantClear(&format);
    PROPVARIANT size = m_wpd.property(kPhone, id.c_str(), WPD_OBJECT_SIZE);
    EXPECT_EQ(size.uhVal.QuadPart, 5u);
    PropVariantClear(&size);
}

// Without the guard the chunk loop would send empty chunks for ever.
TEST_F(CWpdFileOutStreamTest, AnOptimalSizeOfZeroSendsWhatIsBufferedAtFlushAndClose) {
    // No chunk can be filled when its length is 0, so the ten bytes wait in the buffer until the
    // flush sends them in one write.
    m_wpd.setOptimalWriteSize(0);
    P<CWpdFileOutStream> stream = open(onPhone(L"/Phone/zero.txt"));
    stream->setTargetFileSize(13);
    ASSERT_TRUE(test::finishesWithin(10000, [&] {
        stream->write("0123456789", 10);
        EXPECT_EQ(deviceWrites(), 0);
        stream->flush();
        EXPECT_EQ(deviceWrites(), 1);
        // Nothing is buffered now, so this flush must not reach the phone. The close sends "abc"
        // and brings the total to 2, not 3.
        stream->flush();
        stream->write("abc", 3);
        stream->close();
    }));
    EXPECT_EQ(deviceWrites(), 2);
    EXPECT_EQ(m_wpd.data(kPhone, childOf(L"s1", L"zero.txt").c_str()), "0123456789abc");
}

// A truncated object must not be committed: the device would keep it.
TEST_F(CWpdFileOutStreamTest, AFailedOrShortWriteOrCommitLeavesNoObject) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Each case breaks off at another point: the second chunk fails after the first has arrived,
    // the phone takes 3 bytes of a chunk of 4, or all data is sent and the commit itself fails.
    const Case cases[] = {
        {"failed write", [&] { m_wpd.failCall(L"IStream::Write", E_FAIL, 1, 1); }},
        {"short write", [&] { m_wpd.setWriteLimit(3); }},
        {"failed commit", [&] { m_wpd.failCall(L"IStream::Commit", STG_E_MEDIUMFULL, 0, 1); }},
    };
    for (const Case& c : cases) {
        m_wpd.clearFailures();
        // A limit of 0 lifts the one set by the short write case, so the commit case can send its
        // data in full.
        m_wpd.setWriteLimit(0);
        c.arrange();
        P<CWpdFileOutStream> stream = open(onPhone(L"/Card/Music/song.mp3"));
        stream->setTargetFileSize(10);
        // Write and close share one call because the commit case gets through write() and raises
        // only in close().
        test::Raised raised = raisedBy([&] {
            stream->write("0123456789", 10);
            stream->close();
        });
        EXPECT_EQ(raised.message.rfind(L"Could not write data to wpd stream", 0), 0u) << c.name << ": "
                                                                                      << raised.message;
        EXPECT_TRUE(stream->isClosed()) << c.name;
        // After a failure the stream is back to not knowing its size, and later writes get the
        // same refusal as on a fresh stream. Closing it again must not raise.
        EXPECT_EQ(raisedBy([&] { stream->write("x", 1); }).message.rfind(L"Target file size", 0), 0u) << c.name;
        stream->close();
        // Only the object it would have replaced is left.
        EXPECT_EQ(m_wpd.childCount(kPhone, L"o6"), 1) << c.name;
        // The old song is still whole, since it is deleted only after the new object has been
        // committed.
        EXPECT_EQ(m_wpd.data(kPhone, L"o7"), "mp3 bytes") << c.name;
        EXPECT_EQ(m_wpd.openConnections(kPhone), 0) << c.name;
    }
}

TEST_F(CWpdFileOutStreamTest, AnExistingTargetIsReplacedOnlyOnceTheNewObjectIsCommitted) {
    P<CWpdFileOutStream> stream = open(onPhone(L"/Card/Music/song.mp3"));
    stream->setTargetFileSize(3);
    stream->write("new", 3);
    // Both objects exist for a while: the old one must stay until the close, and afterwards a
    // single child is left, with a new id and the new data.
    EXPECT_TRUE(m_wpd.hasObject(kPhone, L"o7"));
    stream->close();
    EXPECT_FALSE(m_wpd.hasObject(kPhone, L"o7"));
    ASSERT_EQ(m_wpd.childCount(kPhone, L"o6"), 1);
    std::wstring id = childOf(L"o6", L"song.mp3");
    EXPECT_EQ(m_wpd.data(kPhone, id.c_str()), "new");
    EXPECT_EQ(textOf(stream->getURI()), textOf(onPhone((L"/s2/o6/" + id).c_str())));
}

TEST_F(CWpdFileOutStreamTest, AFailedStepOfCreatingTheObjectLeavesTheStreamWaitingForItsSize) {
    const wchar_t* calls[] = {L"CoCreateInstance:PortableDevice",
                              L"IPortableDeviceContent::CreateObjectWithPropertiesAndData"};
    // Paired by index with the calls above: entry i is the message expected when call i fails.
    const wchar_t* messages[] = {L"could not create portable device for file transfer",
                                 L"could not create stream for file transfer"};
    for (size_t i = 0; i < 2; ++i) {
        m_wpd.clearFailures();
        m_wpd.failCall(calls[i], E_ACCESSDENIED, 0, 1);
        P<CWpdFileOutStream> stream = open(onPhone(L"/Phone/late.txt"));
        test::Raised raised = raisedBy([&] { stream->setTargetFileSize(2); });
        EXPECT_EQ(raised.message.rfind(messages[i], 0), 0u) << raised.message;
        EXPECT_TRUE(stream->isClosed());
        EXPECT_EQ(m_wpd.openConnections(kPhone), 0) << calls[i];
        // The failure was set for one call and is used up, so the same stream can be given its
        // size again and then works normally. A failed attempt may not leave anything behind that
        // blocks the next.
        stream->setTargetFileSize(2);
        stream->write("ok", 2);
        stream->close();
        // The second round opens a name the first round left on the phone, so it also runs through
        // replacing an object.
        std::wstring id = childOf(L"s1", L"late.txt");
        EXPECT_EQ(m_wpd.data(kPhone, id.c_str()), "ok") << calls[i];
    }
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
