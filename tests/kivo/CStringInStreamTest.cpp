/*
 * Checks an input stream that serves the raw bytes of a narrow or wide text. Reading, skipping and
 * draining move one shared position forward, and at the end plain reads answer 0 while the "fully"
 * forms throw. The tests also fix that the text is copied at construction, that closing stops
 * reads but not the size getter, and that marks and seeking are not offered.
 */
#include "kivo/CStringInStream.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/CStringOutStream.h"
#include "kivo/Cast.h"
#include "kivo/IResetableStream.h"
#include "kivo/ISeekableStream.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kivo;

namespace {

using Bytes = std::vector<uint8_t>;

// Everything the stream yields, in reads of up to 5 bytes.
Bytes drain(IInStream& stream) {
    Bytes all;
    uint8_t buffer[5];
    // A result of 0 is the end signal and stops the loop; a short read is not, so n bytes and not
    // the buffer size are appended.
    while (int32_t n = stream.read(buffer, sizeof buffer))
        all.insert(all.end(), buffer, buffer + n);
    return all;
}

// The stream is built together with its expected bytes, and its position moves as it is read, so a
// case serves for a single pass.
struct TextCase {
    const char* name;
    P<CStringInStream> stream;
    Bytes bytes;
};

// Wide texts appear as UTF-16 code units, low byte first. U+1F600 is the surrogate pair D83D DE00
// and so yields 3D D8 00 DE: four bytes for one character.
std::vector<TextCase> textCases() {
    return {
        {"narrow abc", make<CStringInStream>("abc"), {0x61, 0x62, 0x63}},
        {"wide ab", make<CStringInStream>(L"ab"), {0x61, 0x00, 0x62, 0x00}},
        {"wide pair", make<CStringInStream>(L"\U0001F600"), {0x3D, 0xD8, 0x00, 0xDE}},
        {"narrow empty", make<CStringInStream>(""), {}},
        {"wide empty", make<CStringInStream>(L""), {}},
    };
}

} // namespace

TEST(CStringInStreamTest, YieldsTheTextsBytesWithoutTheTerminator) {
    for (TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.stream->getSize(), static_cast<int64_t>(c.bytes.size()));
        // An empty text is at its end before the first read.
        EXPECT_EQ(c.stream->isEndOfStream(), c.bytes.empty());
        EXPECT_EQ(c.stream->getURI().get(), nullptr);
        EXPECT_EQ(drain(*c.stream), c.bytes);
        EXPECT_EQ(c.stream->getPosition(), static_cast<int64_t>(c.bytes.size()));
        EXPECT_TRUE(c.stream->isEndOfStream());
        uint8_t byte;
        // Reading again after the end keeps answering 0 and does not throw.
        EXPECT_EQ(c.stream->read(&byte, 1), 0);
    }
}

TEST(CStringInStreamTest, ReadsAreClampedAndFullReadsPastTheEndThrow) {
    P<CStringInStream> stream = make<CStringInStream>("abc");
    uint8_t buffer[5] = {};
    // Five bytes are asked for and three exist, so the count is cut to 3.
    EXPECT_EQ(stream->readBuffer(buffer, 5), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{0x61, 0x62, 0x63}));
    EXPECT_EQ(stream->read(buffer, 5), 0);

    P<CStringInStream> shortOne = make<CStringInStream>("ab");
    EXPECT_THROW(shortOne->readFully(buffer, 3), CEndOfStreamError);
    // The failed full read has still consumed the two bytes that were there; the position is not
    // rolled back.
    EXPECT_EQ(shortOne->getPosition(), 2);

    P<CStringInStream> skipped = make<CStringInStream>("abcd");
    EXPECT_EQ(skipped->skip(1), 1);
    // One of four bytes is already skipped, so a skip of 10 is cut to 3.
    EXPECT_EQ(skipped->skipBytes(10), 3);
    EXPECT_TRUE(skipped->isEndOfStream());
    P<CStringInStream> skippedFully = make<CStringInStream>("ab");
    EXPECT_THROW(skippedFully->skipFully(3), CEndOfStreamError);
    EXPECT_EQ(skippedFully->getPosition(), 2);
}

TEST(CStringInStreamTest, KeepsItsOwnCopyOfTheText) {
    wchar_t text[] = L"xy";
    P<CStringInStream> stream = make<CStringInStream>(text);
    // Changing the array after construction must not show in the bytes; 'x' (0x78) is still
    // expected.
    text[0] = L'z';
    EXPECT_EQ(drain(*stream), (Bytes{0x78, 0x00, 0x79, 0x00}));
}

TEST(CStringInStreamTest, ClosingRefusesReadsButNotTheGetters) {
    P<CStringInStream> stream = make<CStringInStream>("abc");
    stream->close();
    // The second close must pass without an exception.
    stream->close();
    EXPECT_TRUE(stream->isClosed());
    EXPECT_EQ(stream->getSize(), 3);
    uint8_t byte;
    EXPECT_THROW(stream->read(&byte, 1), CStreamClosedError);
    EXPECT_THROW(stream->skip(1), CStreamClosedError);
}

TEST(CStringInStreamTest, OffersNeitherMarksNorSeeking) {
    P<CStringInStream> stream = make<CStringInStream>("abc");
    EXPECT_EQ(cast<IResetableStream>(stream.get()), nullptr);
    EXPECT_EQ(cast<ISeekableStream>(stream.get()), nullptr);
}

TEST(CStringInStreamTest, CopiesIntoAStringOutStream) {
    P<CStringInStream> in = make<CStringInStream>("copied through");
    // The target starts with an initial size of 4 while 14 bytes arrive, so the copy also makes it
    // grow.
    P<CStringOutStream> out = make<CStringOutStream>(4);
    in->copyTo(*out, nullptr, 3, nullptr);
    EXPECT_EQ(test::wideText(out->getString()), L"copied through");
}

TEST(CStringInStreamTest, RefusesANullText) {
    // The casts pick the narrow or the wide overload; a bare nullptr would not say which one is
    // meant.
    EXPECT_THROW(make<CStringInStream>(static_cast<const char*>(nullptr)), CInvalidArgError);
    EXPECT_THROW(make<CStringInStream>(static_cast<const wchar_t*>(nullptr)), CInvalidArgError);
}
