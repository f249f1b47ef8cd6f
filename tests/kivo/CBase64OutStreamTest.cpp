/*
 * Checks that the stream collects raw bytes and, on a flush, hands its target the base64 text of
 * what is pending, without padding and ended by a NUL. Closing or destroying the stream does the
 * same for bytes no flush has delivered. A recording target counts the write and flush calls that
 * reach it and can refuse writes, which shows when output is attempted and what a failure leaves
 * pending. Its counters are read after the stream's inner scope ends where destruction is the
 * point.
 */
#include "kivo/CBase64OutStream.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CMemoryManager.h"
#include "kivo/CStreamClosedError.h"

#include "kivo/CTestURI.h"
#include "kivo/StreamBytes.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace kivo;
using kivo::test::Bytes;
using kivo::test::bytesOf;
using kivo::test::writtenTo;

namespace {

// A memory target that counts its flushes and can be made to refuse writes.
class CRecordingTarget : public CMemoryIOStream {
public:
    CRecordingTarget() : CMemoryIOStream(nullptr, nullptr) {}
    void write(const void* data, int32_t count) override {
        // Counted before the refusal, so an attempt that throws is included in the number.
        ++writes;
        if (refuseWrites)
            throw CStreamClosedError();
        CMemoryIOStream::write(data, count);
    }
    void flush() override {
        ++flushes;
        CMemoryIOStream::flush();
    }

    int writes = 0;
    int flushes = 0;
    bool refuseWrites = false;
};

// The text and its NUL, as the target receives them.
Bytes textOf(const std::string& text) {
    Bytes bytes = bytesOf(text);
    // bytesOf leaves the terminator out, so "YQ" becomes the three bytes Y, Q, 0.
    bytes.push_back(0);
    return bytes;
}

} // namespace

TEST(CBase64OutStreamTest, WritesTheUnpaddedTextAndANulOnFlush) {
    struct Case {
        Bytes bytes;
        const char* text;
    };
    // 0xFB 0xEF gives the six-bit groups 62, 62 and 60, the last filled with two zero bits, hence
    // "++8". Together with "////" this pins the standard alphabet rather than the URL one.
    const Case cases[] = {
        {{}, ""},
        {bytesOf("a"), "YQ"},
        {bytesOf("ab"), "YWI"},
        {bytesOf("abc"), "YWJj"},
        {bytesOf("abcd"), "YWJjZA"},
        {bytesOf("Hello"), "SGVsbG8"},
        {{0xFB, 0xEF}, "++8"},
        {{0xFF, 0xFF, 0xFF}, "////"},
        {{0x00, 0x00, 0x00, 0x00}, "AAAAAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        P<CRecordingTarget> target = make<CRecordingTarget>();
        P<CBase64OutStream> stream = make<CBase64OutStream>(target.get(), nullptr);
        // The count returned is that of the raw bytes taken, not of the characters they will
        // become.
        EXPECT_EQ(stream->writeAndCount(c.bytes.data(), static_cast<int32_t>(c.bytes.size())),
                  static_cast<int32_t>(c.bytes.size()));
        EXPECT_TRUE(writtenTo(*target).empty());
        stream->flush();
        EXPECT_EQ(writtenTo(*target), textOf(c.text));
        // Text and NUL arrive in a single write, so a target cannot end up with the text but no
        // terminator between two calls.
        EXPECT_EQ(target->writes, 1);
        EXPECT_EQ(target->flushes, 1);
        // The length leaves out the NUL: 5 bytes are 40 bits, which need 7 characters.
        EXPECT_EQ(CBase64OutStream::encodedLength(static_cast<int32_t>(c.bytes.size())),
                  static_cast<int64_t>(std::string(c.text).size()));
    }
}

TEST(CBase64OutStreamTest, WritesEachByteOnceOverFlushesCloseAndDestruction) {
    struct Case {
        const char* name;
        bool flushAfterFirst;
        const char* second;
        bool flushAfterSecond;
        bool close;
        Bytes expected;
    };
    // Each flush ends one encoding and the next bytes start a new one: "abc", flush, "d" gives
    // YWJj, NUL, ZA, NUL, not the text of "abcd".
    Bytes firstThenRest = textOf("YWJj");
    Bytes rest = textOf("ZA");
    firstThenRest.insert(firstThenRest.end(), rest.begin(), rest.end());
    const Case cases[] = {
        {"flushed, then destroyed", true, "", false, false, textOf("YWJj")},
        {"never flushed, destroyed", false, "", false, false, textOf("YWJj")},
        {"flushed, more written, destroyed", true, "d", false, false, firstThenRest},
        {"written in two pieces, flushed once", false, "d", true, false, textOf("YWJjZA")},
        {"flushed, then closed", true, "", false, true, textOf("YWJj")},
        {"closed without a flush", false, "", false, true, textOf("YWJj")},
        {"flushed, more written, closed", true, "d", false, true, firstThenRest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CRecordingTarget> target = make<CRecordingTarget>();
        {
            P<CBase64OutStream> stream = make<CBase64OutStream>(target.get(), nullptr);
            stream->write("abc", 3);
            if (c.flushAfterFirst)
                stream->flush();
            // An empty second piece writes zero bytes. After a flush this must not count as
            // pending data, or closing would add a stray NUL.
            stream->write(c.second, static_cast<int32_t>(std::string(c.second).size()));
            if (c.flushAfterSecond)
                stream->flush();
            if (c.close)
                stream->close();
        }
        EXPECT_EQ(writtenTo(*target), c.expected);
        // Destruction delivers the pending text but leaves the target open; close() passes on to
        // the target.
        EXPECT_EQ(target->isClosed(), c.close);
    }
}

TEST(CBase64OutStreamTest, AnEmptyStreamWritesItsEmptyTextOnce) {
    P<CRecordingTarget> target = make<CRecordingTarget>();
    // The unnamed stream dies at the end of this statement, so its destructor has already written
    // the lone NUL when the next line looks.
    make<CBase64OutStream>(target.get(), nullptr);
    EXPECT_EQ(writtenTo(*target), Bytes({0}));
    EXPECT_EQ(target->flushes, 1);

    // Every explicit flush writes, also with nothing collected.
    target = make<CRecordingTarget>();
    {
        P<CBase64OutStream> stream = make<CBase64OutStream>(target.get(), nullptr);
        stream->write("a", 1);
        stream->flush();
        stream->flush();
    }
    EXPECT_EQ(writtenTo(*target), Bytes({'Y', 'Q', 0, 0}));
    // Both flushes are the explicit ones; the destructor adds none because nothing is pending
    // after them.
    EXPECT_EQ(target->flushes, 2);
}

TEST(CBase64OutStreamTest, DestructionMeetsAClosedOrFailingTargetQuietly) {
    P<CRecordingTarget> target = make<CRecordingTarget>();
    {
        P<CBase64OutStream> stream = make<CBase64OutStream>(target.get(), nullptr);
        stream->write("abc", 3);
        target->close();
    }
    EXPECT_TRUE(writtenTo(*target).empty());
    // The destructor does not even try to write once the target is closed.
    EXPECT_EQ(target->writes, 0);

    target = make<CRecordingTarget>();
    target->refuseWrites = true;
    {
        P<CBase64OutStream> stream = make<CBase64OutStream>(target.get(), nullptr);
        stream->write("abc", 3);
        EXPECT_THROW(stream->flush(), CStreamClosedError);
    }
    // One attempt is the explicit flush, the other the destructor trying again with the bytes
    // still pending. Its exception must stay inside, since one leaving a destructor would normally
    // end the program.
    EXPECT_EQ(target->writes, 2);
}

TEST(CBase64OutStreamTest, AFailedFlushKeepsTheBytesForTheNextOne) {
    P<CRecordingTarget> target = make<CRecordingTarget>();
    P<CBase64OutStream> stream = make<CBase64OutStream>(target.get(), nullptr);
    stream->write("abc", 3);
    target->refuseWrites = true;
    EXPECT_THROW(stream->flush(), CStreamClosedError);
    target->refuseWrites = false;
    // Pending bytes may be dropped only after the target's write has succeeded; clearing them
    // earlier would leave just a NUL here.
    stream->flush();
    EXPECT_EQ(writtenTo(*target), textOf("YWJj"));
}

TEST(CBase64OutStreamTest, AnswersWithTheTargetsPositionSizeAndURI) {
    P<kivotest::CTestURI> uri = make<kivotest::CTestURI>(String(L"mem:text"));
    P<CMemoryIOStream> target = make<CMemoryIOStream>(nullptr, uri.get());
    P<CBase64OutStream> stream = make<CBase64OutStream>(target.get(), CMemoryManager::create());
    stream->write("abc", 3);
    // Size and position are the target's, so the three pending bytes do not show until the flush
    // adds four characters and a NUL.
    EXPECT_EQ(stream->getSize(), 0);
    EXPECT_EQ(stream->getPosition(), 0);
    stream->flush();
    EXPECT_EQ(stream->getSize(), 5);
    EXPECT_EQ(stream->getPosition(), 5);
    ASSERT_NE(stream->getURI().get(), nullptr);
    EXPECT_EQ(kivo::test::wideText(stream->getURI()->toString()), L"mem:text");
    EXPECT_FALSE(stream->isClosed());
    stream->close();
    EXPECT_TRUE(stream->isClosed());
    EXPECT_TRUE(target->isClosed());
    EXPECT_THROW(make<CBase64OutStream>(nullptr, nullptr), CInvalidArgError);
}
