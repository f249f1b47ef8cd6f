/*
 * Checks the stream that decodes Base64 text read from another stream, mostly on memory streams.
 * The helpers build test bytes, encode them through the matching output stream and read the
 * decoded result back in pieces of a chosen size. The tests cover lenient decoding of short or odd
 * text, round trips over many lengths and splits, the buffering of the source, and what is
 * forwarded to it, such as closing and its URI.
 */
#include "kivo/CBase64InStream.h"

#include "kivo/CBase64OutStream.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CMemoryManager.h"
#include "kivo/CStreamClosedError.h"

#include "kivo/CTestURI.h"
#include "kivo/StreamBytes.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace kivo;
using kivo::test::Bytes;
using kivo::test::bytesOf;
using kivo::test::memoryStreamOf;
using kivo::test::writtenTo;

namespace {

// Everything the stream delivers, read count bytes at a time.
Bytes readAll(IInStream& stream, int32_t count) {
    Bytes all;
    Bytes piece(static_cast<size_t>(count));
    while (!stream.isEndOfStream()) {
        // A read may deliver fewer bytes than asked for, so just the first n bytes of the piece
        // are kept.
        int32_t n = stream.read(piece.data(), count);
        all.insert(all.end(), piece.begin(), piece.begin() + n);
    }
    return all;
}

Bytes decoded(const Bytes& text) {
    P<CBase64InStream> stream = make<CBase64InStream>(memoryStreamOf(text), nullptr);
    // Seven is no multiple of three, so reads of longer results stop in the middle of a decoded
    // group.
    return readAll(*stream, 7);
}

// length bytes that differ from their neighbours and reach every bit.
Bytes sample(size_t length) {
    Bytes bytes(length);
    // The factor 97 is odd, so 256 successive steps give 256 different bytes, starting 13, 110,
    // 207, 48. The shifted part moves the pattern on by one after each 256, so the blocks are not
    // identical.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 97 + 13 + (i >> 8));
    return bytes;
}

// The text a Base64 output stream writes for the bytes, written split bytes a call.
Bytes encodedInPieces(const Bytes& bytes, size_t split) {
    P<CMemoryIOStream> text = CMemoryIOStream::create();
    {
        // The inner block releases the encoder before the text is fetched, so anything written by
        // the flush or the release is included.
        P<CBase64OutStream> out = make<CBase64OutStream>(text.get(), nullptr);
        for (size_t at = 0; at < bytes.size(); at += split) {
            size_t n = std::min(split, bytes.size() - at);
            out->write(bytes.data() + at, static_cast<int32_t>(n));
        }
        out->flush();
    }
    return writtenTo(*text);
}

} // namespace

TEST(CBase64InStreamTest, DecodesLenientlyAsFarAsTheTextReaches) {
    struct Case {
        std::string text;
        Bytes bytes;
    };
    // A character gives six bits and whole bytes are delivered: "YQ" has 12 bits, so one byte. A
    // character outside the alphabet counts as 0x80 and spills into its neighbours. In "Y!Jj", Y
    // is 24 and gives 0x60, the 0x80 shifted right by four adds 0x08, and the first byte is 0x68.
    const Case cases[] = {
        {"", {}},
        {"YWJj", bytesOf("abc")},
        {"YQ", {0x61}},
        {"YWI", bytesOf("ab")},
        {"Y", {}},  // a single character reaches no whole byte
        {"YWJjZA", bytesOf("abcd")},
        {"SGVsbG8", bytesOf("Hello")},
        // Padding is no character of the alphabet: it decodes as 0x80.
        {"YQ==", {0x61, 0x20, 0x80}},
        {"SGVsbG8=", {'H', 'e', 'l', 'l', 'o', 0x80}},
        {"Y!Jj", {0x68, 0x02, 0x63}},
        {"\xC3\xA4" "AA", {0x08, 0x00, 0x00}},
        {std::string("YWJj\0YWJj", 9), bytesOf("abc")},  // the text ends at its NUL
        {std::string("\0YWJj", 5), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decoded(bytesOf(c.text)), c.bytes);
        // Computed from the text's length alone, so it is an upper bound: the nine characters with
        // a NUL in the middle give 6, though three bytes are decoded.
        EXPECT_EQ(CBase64InStream::decodedLength(static_cast<int32_t>(c.text.size())),
                  static_cast<int32_t>(c.text.size() * 6 / 8));
    }
}

TEST(CBase64InStreamTest, RoundTripsEveryLengthAcrossWriteAndReadSplits) {
    // Pieces of 1, 2, 5 and 64 bytes end inside a group of three, so the encoder has to carry bits
    // from one call to the next.
    const size_t writeSplits[] = {1, 2, 3, 5, 64};
    const int32_t readSplits[] = {1, 3, 64};
    for (size_t length = 0; length <= 64; ++length) {
        const Bytes bytes = sample(length);
        for (size_t split : writeSplits) {
            SCOPED_TRACE(std::to_string(length) + " bytes written " + std::to_string(split) + " a call");
            Bytes text = encodedInPieces(bytes, split);
            // The bits are rounded up to whole characters, plus one for the closing NUL. One byte
            // gives 13 / 6 = 2 characters and a size of 3; three bytes give 4 and a size of 5.
            // There is no padding, as the count of '=' confirms.
            ASSERT_EQ(static_cast<int64_t>(text.size()), (static_cast<int64_t>(length) * 8 + 5) / 6 + 1);
            EXPECT_EQ(text.back(), 0);
            EXPECT_EQ(std::count(text.begin(), text.end(), '='), 0);
            for (int32_t read : readSplits) {
                P<CBase64InStream> in = make<CBase64InStream>(memoryStreamOf(text), nullptr);
                EXPECT_EQ(readAll(*in, read), bytes) << "read " << read << " a call";
                EXPECT_EQ(in->getPosition(), static_cast<int64_t>(length));
            }
        }
    }
}

TEST(CBase64InStreamTest, RoundTripsTextsLargerThanItsFirstBuffers) {
    const Bytes bytes = sample(1000000);
    // 65536 leaves a remainder of 1 when divided by 3, so the pieces again end inside a group. The
    // text comes to 1333335 bytes with its NUL.
    Bytes text = encodedInPieces(bytes, 65536);
    P<CBase64InStream> in = make<CBase64InStream>(memoryStreamOf(text), CMemoryManager::create());
    EXPECT_EQ(readAll(*in, 300000), bytes);
}

TEST(CBase64InStreamTest, TheFirstReadTakesTheWholeSource) {
    P<CMemoryIOStream> source = memoryStreamOf(bytesOf("YWJj"));
    P<CBase64InStream> stream = make<CBase64InStream>(source.get(), nullptr);
    EXPECT_EQ(stream->getSize(), -1);
    EXPECT_FALSE(stream->isEndOfStream());
    uint8_t buffer[10] = {};
    EXPECT_EQ(stream->read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'a');
    // One byte was asked for, but the source has been read to its end. The remaining two decoded
    // bytes wait in the stream, which therefore is not at its own end yet.
    EXPECT_TRUE(source->isEndOfStream());
    EXPECT_FALSE(stream->isEndOfStream());
    EXPECT_EQ(stream->getPosition(), 1);
    EXPECT_EQ(stream->read(buffer, 10), 2);
    EXPECT_EQ(Bytes(buffer, buffer + 2), bytesOf("bc"));
    EXPECT_TRUE(stream->isEndOfStream());
    EXPECT_EQ(stream->getPosition(), 3);
    // The size stays unknown even after everything has been decoded.
    EXPECT_EQ(stream->getSize(), -1);
    EXPECT_EQ(stream->read(buffer, 10), 0);
}

TEST(CBase64InStreamTest, ShortFullReadsAndSkipsRaiseNothing) {
    P<CBase64InStream> stream = make<CBase64InStream>(memoryStreamOf(bytesOf("YWJj")), nullptr);
    uint8_t buffer[10] = {};
    // Ten bytes are asked for and three exist. The call fills what it can and the position moves
    // by three, so a caller has to check the position to notice the shortfall.
    EXPECT_NO_THROW(stream->readFully(buffer, 10));
    EXPECT_EQ(Bytes(buffer, buffer + 3), bytesOf("abc"));
    EXPECT_EQ(stream->getPosition(), 3);

    stream = make<CBase64InStream>(memoryStreamOf(bytesOf("YWJjZA")), nullptr);
    EXPECT_EQ(stream->skip(1), 1);
    EXPECT_EQ(stream->skipBytes(1), 1);
    EXPECT_EQ(stream->readBuffer(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'c');
    // After a and b were skipped and c was read, one byte is left. The skip stops there, at
    // position 4.
    EXPECT_NO_THROW(stream->skipFully(10));
    EXPECT_EQ(stream->getPosition(), 4);
    EXPECT_TRUE(stream->isEndOfStream());
}

TEST(CBase64InStreamTest, AnEmptySourceIsAtItsEnd) {
    P<CBase64InStream> stream = make<CBase64InStream>(CMemoryIOStream::create(), nullptr);
    uint8_t byte = 0;
    EXPECT_TRUE(stream->isEndOfStream());
    EXPECT_EQ(stream->read(&byte, 1), 0);
    EXPECT_EQ(stream->getPosition(), 0);
}

TEST(CBase64InStreamTest, ForwardsClosingAndURIAndPassesTheSourcesErrors) {
    P<kivotest::CTestURI> uri = make<kivotest::CTestURI>(String(L"mem:base64"));
    P<CMemoryIOStream> source = make<CMemoryIOStream>(kivo::test::blockOf(bytesOf("YWJj")), uri.get());
    P<CBase64InStream> stream = make<CBase64InStream>(source.get(), nullptr);
    ASSERT_NE(stream->getURI().get(), nullptr);
    EXPECT_EQ(kivo::test::wideText(stream->getURI()->toString()), L"mem:base64");
    stream->close();
    EXPECT_TRUE(source->isClosed());
    EXPECT_TRUE(stream->isClosed());
    uint8_t buffer[3] = {};
    EXPECT_THROW(stream->read(buffer, 3), CStreamClosedError);
    // The stream is closed by now, yet the negative count is what gets reported: the argument is
    // checked before the state.
    EXPECT_THROW(stream->read(buffer, -1), CInvalidArgError);
    EXPECT_THROW(make<CBase64InStream>(nullptr, nullptr), CInvalidArgError);
}
