/*
 * Checks an output stream that gathers written bytes in memory and answers them as one string,
 * decoded in the system's ANSI code page. Size and position follow the bytes accepted so far, and
 * the initial size is a starting capacity, not a limit. Closing marks the stream closed but stops
 * neither writing nor reading the text.
 */
#include "kivo/CStringOutStream.h"

#include "kivo/CInvalidArgError.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

using namespace kivo;
using kivo::test::wideText;

TEST(CStringOutStreamTest, CollectsTheWritesIntoOneText) {
    P<CStringOutStream> stream = make<CStringOutStream>();
    stream->write("he", 2);
    EXPECT_EQ(stream->writeAndCount("llo", 3), 3);
    stream->flush();
    EXPECT_EQ(wideText(stream->getString()), L"hello");
    EXPECT_EQ(stream->getSize(), 5);
    EXPECT_EQ(stream->getPosition(), 5);
    EXPECT_EQ(stream->getURI().get(), nullptr);
}

// Without writes the answer is an empty string but not a null one, whatever the initial size, 0
// included.
TEST(CStringOutStreamTest, AStreamNeverWrittenHoldsNoText) {
    for (int32_t initialSize : {0, 1, 100}) {
        SCOPED_TRACE(initialSize);
        P<CStringOutStream> stream = make<CStringOutStream>(initialSize);
        EXPECT_EQ(stream->getSize(), 0);
        EXPECT_EQ(stream->getPosition(), 0);
        EXPECT_TRUE(stream->getString()->isEmpty());
        EXPECT_FALSE(stream->getString()->isNull());
    }
}

TEST(CStringOutStreamTest, GrowsPastTheInitialSize) {
    P<CStringOutStream> stream = make<CStringOutStream>(4);
    std::string expected;
    // The parts "0," to "99," add up to 290 bytes (10 times 2 plus 90 times 3), far beyond the
    // initial 4.
    for (int i = 0; i < 100; ++i) {
        std::string part = std::to_string(i) + ",";
        stream->write(part.data(), static_cast<int32_t>(part.size()));
        expected += part;
    }
    EXPECT_EQ(stream->getSize(), static_cast<int64_t>(expected.size()));
    // Widening byte by byte is enough here because digits and commas are ASCII.
    EXPECT_EQ(wideText(stream->getString()), std::wstring(expected.begin(), expected.end()));
}

TEST(CStringOutStreamTest, KeepsCollectingAfterClose) {
    P<CStringOutStream> stream = make<CStringOutStream>();
    stream->write("ab", 2);
    stream->close();
    EXPECT_TRUE(stream->isClosed());
    // A write after close is still accepted and counted, which makes "abc" and a size of 3.
    stream->write("c", 1);
    stream->flush();
    EXPECT_EQ(wideText(stream->getString()), L"abc");
    EXPECT_EQ(stream->getSize(), 3);
}

TEST(CStringOutStreamTest, DecodesInTheSystemCodePage) {
    const char bytes[] = {'x', static_cast<char>(0xE9), static_cast<char>(0xFC)};
    wchar_t expected[4] = {};
    // What 0xE9 and 0xFC decode to depends on the machine's code page, so the expected text is
    // computed at run time. The ASSERT ends the test if the three bytes do not become three
    // characters.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, bytes, 3, expected, 3), 3);
    P<CStringOutStream> stream = make<CStringOutStream>();
    stream->write(bytes, 3);
    EXPECT_EQ(wideText(stream->getString()), std::wstring(expected, 3));
}

// A write the inner stream refuses must not count bytes that never arrived.
TEST(CStringOutStreamTest, ARefusedWriteLeavesTheTextAlone) {
    P<CStringOutStream> stream = make<CStringOutStream>();
    stream->write("ok", 2);
    // Both a negative count and a null buffer with a count of 3 are refused, and the size must
    // stay at the 2 bytes written before.
    EXPECT_THROW(stream->write("x", -1), CInvalidArgError);
    EXPECT_THROW(stream->writeAndCount(nullptr, 3), CInvalidArgError);
    EXPECT_EQ(stream->getSize(), 2);
    EXPECT_EQ(wideText(stream->getString()), L"ok");
}

TEST(CStringOutStreamTest, RefusesANegativeInitialSize) {
    EXPECT_THROW(make<CStringOutStream>(-1), CInvalidArgError);
}
