/*
 * Exercises CMemoryIOStream, a seekable stream that reads and writes through a memory block it may
 * share with its creator. The tests set up a stream, move its position, then check the returned
 * counts, the position and the block's bytes, since a failure must leave a known state as well as
 * throw. Growth is watched through the block's capacity. Later tests cover writes near the 32-bit
 * limit, writes from several threads, copying between two streams, and use of the object through
 * its interfaces.
 */
#include "kivo/CMemoryIOStream.h"

#include "kivo/CCastError.h"
#include "kivo/CEndOfStreamError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/Cast.h"
#include "kivo/IIOStream.h"
#include "kivo/IOutStream.h"
#include "kivo/ISignal.h"
#include "kivo/ISignalFactory.h"
#include "kivo/win32/CDiskIOStream.h"

#include "kivo/CTestURI.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

using Bytes = std::vector<uint8_t>;

P<CMemoryBlock> blockOf(const Bytes& bytes) {
    return CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data());
}

Bytes bytesOf(const IMemoryBlock& block) {
    return Bytes(block.getData(), block.getData() + block.getSize());
}

P<CMemoryIOStream> streamOf(const Bytes& bytes) {
    return CMemoryIOStream::create(blockOf(bytes));
}

// Five distinct values that differ from their indexes, so a wrong offset or an overwritten byte
// shows in the comparison.
const Bytes kFive = {10, 11, 12, 13, 14};

} // namespace

TEST(CMemoryIOStreamTest, NewStreamIsEmptyOpenAndWithoutURI) {
    P<CMemoryIOStream> fresh = CMemoryIOStream::create();
    // A null block is accepted and replaced by a fresh one. The cast picks the overload that takes
    // a block, since a bare nullptr may not say which is meant.
    P<CMemoryIOStream> overNull = CMemoryIOStream::create(static_cast<IMemoryBlock*>(nullptr));
    for (CMemoryIOStream* stream : {fresh.get(), overNull.get()}) {
        // A fatal check, because the calls below depend on the stream having a block.
        ASSERT_NE(stream->getMemoryBlock().get(), nullptr);
        EXPECT_EQ(stream->getSize(), 0);
        EXPECT_EQ(stream->getPosition(), 0);
        EXPECT_TRUE(stream->isEndOfStream());
        EXPECT_FALSE(stream->isClosed());
        EXPECT_EQ(stream->getURI().get(), nullptr);
        uint8_t byte = 0;
        EXPECT_EQ(stream->read(&byte, 1), 0);
    }
    // Each stream must get a block of its own; a shared default would let one stream's writes
    // appear in the other.
    EXPECT_NE(fresh->getMemoryBlock().get(), overNull->getMemoryBlock().get());
}

TEST(CMemoryIOStreamTest, KeepsItsOwnCopyOfTheURI) {
    P<kivotest::CTestURI> uri = make<kivotest::CTestURI>(String(L"mem:buffer"));
    P<CMemoryIOStream> stream = make<CMemoryIOStream>(nullptr, uri.get());
    P<IURI> kept = stream->getURI();
    ASSERT_NE(kept.get(), nullptr);
    // Another address with the same text shows that the stream holds a copy instead of the
    // caller's object.
    EXPECT_NE(kept.get(), static_cast<IURI*>(uri.get()));
    EXPECT_EQ(wideText(kept->toString()), L"mem:buffer");
}

TEST(CMemoryIOStreamTest, ReadsAreClampedToTheBytesLeft) {
    P<CMemoryIOStream> stream = streamOf(kFive);
    EXPECT_EQ(stream->getSize(), 5);
    uint8_t buffer[10] = {};
    EXPECT_EQ(stream->read(buffer, 2), 2);
    // Two bytes are already consumed, so the request for 10 is cut to the remaining 3 and the
    // position stops at 5. A further read returns 0 instead of throwing.
    EXPECT_EQ(stream->readBuffer(buffer + 2, 10), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 5), kFive);
    EXPECT_EQ(stream->getPosition(), 5);
    EXPECT_TRUE(stream->isEndOfStream());
    EXPECT_EQ(stream->read(buffer, 10), 0);
}

TEST(CMemoryIOStreamTest, ShortFullReadConsumesTheRestThenThrows) {
    P<CMemoryIOStream> stream = streamOf(kFive);
    uint8_t buffer[10] = {};
    try {
        stream->readFully(buffer, 10);
        FAIL() << "no CEndOfStreamError";
    } catch (const CEndOfStreamError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"Unexpected end of data stream.");
        EXPECT_EQ(error.getURI().get(), nullptr);
    }
    // The five available bytes were delivered before the throw and the position moved to the end,
    // so a caller that catches the error cannot simply retry from the old position.
    EXPECT_EQ(Bytes(buffer, buffer + 5), kFive);
    EXPECT_EQ(stream->getPosition(), 5);
}

TEST(CMemoryIOStreamTest, SkipsAreClampedAndAShortFullSkipThrowsAtTheEnd) {
    P<CMemoryIOStream> stream = streamOf(kFive);
    EXPECT_EQ(stream->skip(2), 2);
    EXPECT_EQ(stream->skipBytes(10), 3);
    EXPECT_EQ(stream->skip(1), 0);

    stream->seek(1);
    stream->skipFully(4);
    EXPECT_EQ(stream->getPosition(), 5);
    stream->seek(3);
    // From position 3 only two bytes are left, so a full skip of 3 moves to the end and then
    // throws. The skip of 4 from position 1 just fits and does not.
    EXPECT_THROW(stream->skipFully(3), CEndOfStreamError);
    EXPECT_EQ(stream->getPosition(), 5);
}

TEST(CMemoryIOStreamTest, WritesOverwriteInsideTheBytesAndExtendPastThem) {
    struct Case {
        int64_t position;
        Bytes expected;
    };
    // Three bytes are written into five at each position. At 4 the first replaces 14 and the other
    // two extend the block, so the size becomes 7; at 0 the bytes after the write, 13 and 14, must
    // stay.
    const Case cases[] = {
        {0, {1, 2, 3, 13, 14}},
        {2, {10, 11, 1, 2, 3}},
        {4, {10, 11, 12, 13, 1, 2, 3}},
        {5, {10, 11, 12, 13, 14, 1, 2, 3}},
    };
    const uint8_t data[] = {1, 2, 3};
    for (const Case& c : cases) {
        P<CMemoryIOStream> stream = streamOf(kFive);
        stream->seek(c.position);
        stream->write(data, 3);
        EXPECT_EQ(bytesOf(*stream->getMemoryBlock()), c.expected) << c.position;
        EXPECT_EQ(stream->getSize(), static_cast<int64_t>(c.expected.size())) << c.position;
        EXPECT_EQ(stream->getPosition(), c.position + 3) << c.position;
    }
}

TEST(CMemoryIOStreamTest, SeeksWithinZeroToTheSizeAndRefusesTheRest) {
    // These extremes test the range check itself: 5 + kMax or 3 + kMax does not fit 64 bits, so
    // adding first and comparing afterwards could wrap round to a value that looks acceptable.
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t kMin = std::numeric_limits<int64_t>::min();
    enum Kind { kSeek, kFromEnd, kRelative };
    struct Case {
        const char* name;
        int64_t start;
        Kind kind;
        int64_t argument;
        int64_t expected; // -1: CInvalidArgError, position unchanged
    };
    const Case cases[] = {
        {"seek to 0", 3, kSeek, 0, 0},
        {"seek to the size", 0, kSeek, 5, 5},
        {"seek past the size", 2, kSeek, 6, -1},
        {"seek before 0", 2, kSeek, -1, -1},
        {"from end 0", 1, kFromEnd, 0, 5},
        {"from end to 0", 1, kFromEnd, -5, 0},
        {"from end past the size", 1, kFromEnd, 1, -1},
        {"from end before 0", 1, kFromEnd, -6, -1},
        {"from end overflowing", 1, kFromEnd, kMax, -1},
        {"relative back", 3, kRelative, -2, 1},
        {"relative to the size", 3, kRelative, 2, 5},
        {"relative before 0", 0, kRelative, -1, -1},
        {"relative past the size", 3, kRelative, 3, -1},
        {"relative overflowing", 3, kRelative, kMax, -1},
        {"relative underflowing", 3, kRelative, kMin, -1},
    };
    for (const Case& c : cases) {
        P<CMemoryIOStream> stream = streamOf(kFive);
        stream->seek(c.start);
        // Wrapped in a lambda so that the same call can run inside EXPECT_THROW or on its own,
        // depending on the expected result.
        auto move = [&] {
            switch (c.kind) {
            case kSeek: stream->seek(c.argument); break;
            case kFromEnd: stream->seekFromEnd(c.argument); break;
            case kRelative: stream->seekRelative(c.argument); break;
            }
        };
        if (c.expected < 0) {
            EXPECT_THROW(move(), CInvalidArgError) << c.name;
            // A refused move must leave the position where it was, so the caller can go on from
            // there.
            EXPECT_EQ(stream->getPosition(), c.start) << c.name;
        } else {
            move();
            EXPECT_EQ(stream->getPosition(), c.expected) << c.name;
        }
    }
}

TEST(CMemoryIOStreamTest, RefusedSeekUsesTheErrorsDefaultWording) {
    P<CMemoryIOStream> stream = streamOf(kFive);
    try {
        stream->seek(6);
        FAIL() << "no CInvalidArgError";
    } catch (const CInvalidArgError& error) {
        std::wstring message = wideText(error.getMessage());
        // The seek passes no method or argument name to the error, so both placeholders of the
        // default wording must appear.
        EXPECT_NE(message.find(L"'unspecified method'"), std::wstring::npos) << message;
        EXPECT_NE(message.find(L": unspecified argument"), std::wstring::npos) << message;
    }
}

TEST(CMemoryIOStreamTest, ResetReturnsToTheMarkedPosition) {
    P<CMemoryIOStream> stream = streamOf(kFive);
    stream->seek(2);
    P<IStreamMarker> marker = stream->mark();
    // mark returns the general marker type; the position is reached only by casting to the memory
    // stream's own marker interface, as the next check does.
    ASSERT_NE(cast<CMemoryIOStream::IMarker>(marker.get()), nullptr);
    EXPECT_EQ(cast<CMemoryIOStream::IMarker>(marker.get())->getPosition(), 2);
    uint8_t buffer[3];
    stream->readFully(buffer, 3);
    stream->reset(marker.get());
    EXPECT_EQ(stream->getPosition(), 2);

    // Only the position counts, whichever memory stream made the marker.
    stream->reset(CMemoryIOStream::CMarker::create(4).get());
    EXPECT_EQ(stream->getPosition(), 4);
}

TEST(CMemoryIOStreamTest, ResetRefusesForeignMissingAndOutOfRangeMarkers) {
    P<CMemoryIOStream> stream = streamOf(kFive);
    stream->seek(1);
    // Position 3 would be valid in this stream, so the refusal can only come from the marker's
    // type. The failure is a CCastError, unlike the CInvalidArgError for a null marker or for
    // position 6 in five bytes.
    P<win32::CDiskIOStream::CMarker> diskMarker = make<win32::CDiskIOStream::CMarker>(3);
    EXPECT_THROW(stream->reset(diskMarker.get()), CCastError);
    EXPECT_THROW(stream->reset(nullptr), CInvalidArgError);
    EXPECT_THROW(stream->reset(CMemoryIOStream::CMarker::create(6).get()), CInvalidArgError);
    EXPECT_EQ(stream->getPosition(), 1);
}

TEST(CMemoryIOStreamTest, ClearEmptiesTheStreamAndKeepsTheReserve) {
    P<CMemoryIOStream> stream = CMemoryIOStream::create();
    const uint8_t data[10] = {};
    stream->write(data, 10);
    stream->seek(3);
    P<IStreamMarker> marker = stream->mark();
    stream->clear();
    EXPECT_EQ(stream->getSize(), 0);
    EXPECT_EQ(stream->getPosition(), 0);
    // clear resets size and position but not the capacity, so the stream can be filled again up to
    // 10 bytes without a new buffer.
    EXPECT_EQ(stream->getMemoryBlock()->getCapacity(), 10);
    // The marker still says 3, but the size is now 0. Markers are checked against the size at the
    // time of the reset, not at the time of the mark.
    EXPECT_THROW(stream->reset(marker.get()), CInvalidArgError);
    EXPECT_EQ(stream->getPosition(), 0);

    stream->close();
    // Unlike the data operations, clear is accepted on a closed stream, and it does not reopen it.
    stream->clear();
    EXPECT_TRUE(stream->isClosed());
}

TEST(CMemoryIOStreamTest, ClosedStreamRefusesDataMarksAndSeeksButAnswersItsState) {
    P<CMemoryIOStream> stream = make<CMemoryIOStream>(blockOf(kFive).get(),
                                                      make<kivotest::CTestURI>(String(L"mem:x")).get());
    stream->seek(2);
    // Taken before closing, because mark itself is refused afterwards, and the reset below needs a
    // marker that would otherwise be valid.
    P<IStreamMarker> marker = stream->mark();
    stream->close();
    // Closing twice must be harmless.
    stream->close();

    uint8_t buffer[4] = {};
    // Every argument here would be accepted on an open stream, so the closed state is the one
    // reason to refuse. A write of zero bytes is included: the closed check comes before any
    // shortcut for empty writes.
    const std::function<void()> calls[] = {
        [&] { stream->read(buffer, 1); },
        [&] { stream->readBuffer(buffer, 1); },
        [&] { stream->readFully(buffer, 1); },
        [&] { stream->skip(1); },
        [&] { stream->skipBytes(1); },
        [&] { stream->skipFully(1); },
        [&] { stream->write(buffer, 1); },
        [&] { stream->write(buffer, 0); },
        [&] { stream->writeAndCount(buffer, 1); },
        [&] { stream->flush(); },
        [&] { stream->mark(); },
        [&] { stream->reset(marker.get()); },
        [&] { stream->seek(0); },
        [&] { stream->seekFromEnd(0); },
        [&] { stream->seekRelative(0); },
    };
    for (size_t i = 0; i < sizeof(calls) / sizeof(calls[0]); ++i) {
        // Another exception type would escape this handler and fail the test, so each call must
        // raise exactly the closed error or a type derived from it.
        try {
            calls[i]();
            ADD_FAILURE() << "call " << i << " passed";
        } catch (const CStreamClosedError& error) {
            EXPECT_EQ(wideText(error.getMessage()), L"The stream has been closed.") << i;
        }
    }
    EXPECT_TRUE(stream->isClosed());
    EXPECT_EQ(stream->getPosition(), 2);
    EXPECT_EQ(stream->getSize(), 5);
    // The position is still 2 of 5: closing neither moves it nor makes the stream report its end.
    EXPECT_FALSE(stream->isEndOfStream());
    ASSERT_NE(stream->getURI().get(), nullptr);
    EXPECT_EQ(bytesOf(*stream->getMemoryBlock()), kFive);
}

TEST(CMemoryIOStreamTest, SharedBlockIsReadFromItsStartAndSeesWritesAndGrowth) {
    P<CMemoryBlock> owned = blockOf({1, 2, 3});
    P<CMemoryIOStream> stream = CMemoryIOStream::create(owned);
    // The stream works on the very block it was given, not on a copy, so the owner sees each
    // change, including growth.
    EXPECT_EQ(stream->getMemoryBlock().get(), static_cast<IMemoryBlock*>(owned.get()));

    uint8_t first = 0;
    stream->readFully(&first, 1);
    EXPECT_EQ(first, 1);
    const uint8_t data[] = {7, 8, 9, 10};
    // The read left the position at 1, so the four bytes replace 2 and 3 and extend the block to
    // five.
    stream->write(data, 4);
    EXPECT_EQ(bytesOf(*owned), (Bytes{1, 7, 8, 9, 10}));
    EXPECT_GE(owned->getCapacity(), 5);

    // Dropping the stream releases its reference only; the block and the written bytes live on
    // through the owner's handle.
    stream = nullptr;
    EXPECT_EQ(bytesOf(*owned), (Bytes{1, 7, 8, 9, 10}));
}

TEST(CMemoryIOStreamTest, GrowthReservesTwiceTheSizeOnceTheReserveIsUsedUp) {
    P<CMemoryIOStream> stream = CMemoryIOStream::create();
    const uint8_t data[10] = {};
    stream->write(data, 10);
    EXPECT_EQ(stream->getMemoryBlock()->getCapacity(), 10);
    // The first write went from size 0 to 10 and reserved just that. This one needs 11 with 10
    // reserved, so the capacity becomes twice the old size, 2 * 10 = 20.
    stream->write(data, 1);
    EXPECT_EQ(stream->getMemoryBlock()->getCapacity(), 20);
    EXPECT_EQ(stream->getSize(), 11);

    struct Case {
        int32_t size, capacity;
        int64_t position;
        int32_t count, expectedCapacity;
    };
    // Growth starts once the end of the write reaches the capacity, not only when it passes it,
    // and then reserves the larger of that end and twice the old size. In the last row 8 + 2 = 10
    // meets a capacity of 10, so 20 is reserved although the size stays 10.
    const Case cases[] = {
        {10, 15, 10, 4, 15},  // fits with room to spare
        {10, 14, 10, 4, 20},  // exactly fills the reserve: still grows
        {10, 12, 10, 30, 40}, // more than twice: exactly what is needed
        {10, 10, 8, 2, 20},   // an overwrite that reaches the capacity
    };
    const uint8_t bytes[30] = {};
    for (const Case& c : cases) {
        P<CMemoryBlock> block = CMemoryBlock::create(c.size);
        // Sets the reserve apart from the size. Each capacity in the table is at least the size,
        // as a smaller one would cut the block.
        block->setCapacity(c.capacity);
        P<CMemoryIOStream> grown = CMemoryIOStream::create(block);
        grown->seek(c.position);
        grown->write(bytes, c.count);
        EXPECT_EQ(block->getCapacity(), c.expectedCapacity) << c.capacity << " " << c.count;
    }
}

TEST(CMemoryIOStreamTest, NegativeCountsAndMissingBuffersAreRefused) {
    P<CMemoryIOStream> stream = streamOf(kFive);
    stream->seek(2);
    uint8_t buffer[4] = {};
    const std::function<void()> calls[] = {
        [&] { stream->read(buffer, -1); },
        [&] { stream->readFully(buffer, -1); },
        [&] { stream->skip(-1); },
        [&] { stream->skipFully(-1); },
        [&] { stream->write(buffer, -1); },
        [&] { stream->writeAndCount(buffer, -2); },
        [&] { stream->read(nullptr, 1); },
        [&] { stream->write(nullptr, 1); },
    };
    for (size_t i = 0; i < sizeof(calls) / sizeof(calls[0]); ++i)
        EXPECT_THROW(calls[i](), CInvalidArgError) << i;
    EXPECT_EQ(stream->getPosition(), 2);
    EXPECT_EQ(bytesOf(*stream->getMemoryBlock()), kFive);
    // Null is refused only when there are bytes to move; with a count of zero both directions
    // accept it.
    stream->write(nullptr, 0);
    EXPECT_EQ(stream->read(nullptr, 0), 0);
}

namespace {

// Claims to be nearly 2 GB without holding the bytes; records what it is asked to reserve.
class CHugeBlock : public CMemoryBlock {
public:
    // Thrown from ensureCapacity to end the write before any byte is copied, since no buffer of
    // the claimed size exists.
    struct Stop {};
    // Exactly 15 below the largest int32_t, so 15 more bytes still fit and 16 do not.
    static constexpr int32_t kSize = 0x7FFFFFF0;
    int32_t getSize() const override { return kSize; }
    int32_t getCapacity() const override { return kSize; }
    void ensureCapacity(int32_t n) override {
        reserved.push_back(n);
        throw Stop();
    }
    std::vector<int32_t> reserved;
};

} // namespace

TEST(CMemoryIOStreamTest, WritesThatWouldPassTheLargestBlockAreRefused) {
    P<CHugeBlock> block = make<CHugeBlock>();
    P<CMemoryIOStream> stream = CMemoryIOStream::create(block);
    stream->seek(CHugeBlock::kSize);
    const uint8_t data[16] = {};
    // The end would be one past the largest int32_t. The refusal must come before the block is
    // asked to reserve anything, and the position must not move.
    EXPECT_THROW(stream->write(data, 16), CInvalidArgError);
    EXPECT_TRUE(block->reserved.empty());
    EXPECT_EQ(stream->getPosition(), CHugeBlock::kSize);

    // Twice the size does not fit 32 bits: only the bytes needed are asked for.
    EXPECT_THROW(stream->write(data, 15), CHugeBlock::Stop);
    // The end of this write is exactly the largest int32_t. A single entry also shows that no
    // doubled or wrapped request was tried first.
    EXPECT_EQ(block->reserved, (std::vector<int32_t>{std::numeric_limits<int32_t>::max()}));
}

TEST(CMemoryIOStreamTest, WriteFromItsOwnBytesSurvivesGrowth) {
    P<CMemoryIOStream> stream = streamOf({1, 2, 3, 4});
    stream->seekFromEnd(0);
    P<IMemoryBlock> block = stream->getMemoryBlock();
    // The source points into the stream's own full block, and the write needs 7 bytes where 4 are
    // reserved. The buffer is therefore replaced during the write, and the old bytes must be
    // copied before they are released.
    stream->write(block->getData() + 1, 3);
    EXPECT_EQ(bytesOf(*block), (Bytes{1, 2, 3, 4, 2, 3, 4}));
}

TEST(CMemoryIOStreamTest, ConcurrentAppendsLoseNoByte) {
    P<CMemoryIOStream> stream = CMemoryIOStream::create();
    const int kThreads = 4;
    const int kWrites = 500;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value, because the loop changes it while the threads run; the
        // stream and the write count are shared by all of them.
        writers.emplace_back([&, t] {
            uint8_t byte = static_cast<uint8_t>(t);
            for (int i = 0; i < kWrites; ++i)
                stream->write(&byte, 1);
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // Each write must take its position, store its byte and advance as one step. Two writers using
    // the same position would overwrite each other, and the size would fall short of 4 * 500 =
    // 2000.
    ASSERT_EQ(stream->getSize(), kThreads * kWrites);
    int counts[kThreads] = {};
    // Each byte is the index of the thread that wrote it, so the counts show whether any thread
    // lost a write to another.
    for (uint8_t byte : bytesOf(*stream->getMemoryBlock()))
        ++counts[byte];
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(counts[t], kWrites) << t;
}

// The shared copy loops, run between two memory streams.

TEST(CMemoryIOStreamTest, CopiesTheRestOfTheSourceWithEitherBuffer) {
    enum Direction { kCopyTo, kCopyFrom };
    struct Case {
        Direction direction;
        bool ownBuffer;
        uint32_t bufferSize;
    };
    // A buffer size of 3 forces several rounds for the eight remaining bytes, 3 + 3 + 2, so the
    // short last round is covered; 64 takes them at once. Without a buffer from the caller, the
    // copy has to provide one of the given size.
    const Case cases[] = {
        {kCopyTo, false, 3}, {kCopyTo, true, 3}, {kCopyTo, false, 64},
        {kCopyFrom, false, 3}, {kCopyFrom, true, 3}, {kCopyFrom, false, 64},
    };
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (const Case& c : cases) {
        P<CMemoryIOStream> from = streamOf(source);
        from->seek(2);
        P<CMemoryIOStream> to = streamOf({0xEE});
        // Moves to the end so that the copy lands after 0xEE; from position 0 it would overwrite
        // that byte.
        to->seekFromEnd(0);
        std::vector<uint8_t> buffer(c.bufferSize, 0);
        uint8_t* given = c.ownBuffer ? buffer.data() : nullptr;
        if (c.direction == kCopyTo)
            from->copyTo(*to, given, c.bufferSize, nullptr);
        else
            to->copyFrom(*from, given, c.bufferSize, nullptr);
        EXPECT_EQ(bytesOf(*to->getMemoryBlock()), (Bytes{0xEE, 3, 4, 5, 6, 7, 8, 9, 10}))
            << c.direction << " " << c.ownBuffer << " " << c.bufferSize;
        EXPECT_TRUE(from->isEndOfStream());
    }
}

TEST(CMemoryIOStreamTest, CopyOfAnEmptyOrCancelledSourceWritesNothing) {
    // A closed target refuses even a write of 0 bytes, so any write would show.
    P<CMemoryIOStream> closedTarget = CMemoryIOStream::create();
    closedTarget->close();
    P<CMemoryIOStream> empty = CMemoryIOStream::create();
    empty->copyTo(*closedTarget, nullptr, 16, nullptr);
    closedTarget->copyFrom(*empty, nullptr, 16, nullptr);

    P<ISignal> cancel = createSignal();
    // Set before either copy starts, so the signal must be noticed before the first read: the
    // source stays at position 0 and the closed target is never written to.
    cancel->set();
    P<CMemoryIOStream> full = streamOf(kFive);
    full->copyTo(*closedTarget, nullptr, 16, cancel.get());
    closedTarget->copyFrom(*full, nullptr, 16, cancel.get());
    EXPECT_EQ(full->getPosition(), 0);
}

TEST(CMemoryIOStreamTest, AnswersAsAnOutputStreamWhenObtainedAsAnInOutStream) {
    P<IIOStream> io = CMemoryIOStream::create();
    // The cast must find the output interface on an object known only as an in-out stream. Both
    // pointers then reach one stream, so bytes written through one are counted by the other.
    IOutStream* out = cast<IOutStream>(io.get());
    ASSERT_NE(out, nullptr);
    const uint8_t data[] = {4, 5, 6};
    EXPECT_EQ(out->writeAndCount(data, 3), 3);
    out->flush();
    EXPECT_EQ(io->getSize(), 3);
    ASSERT_NE(cast<ISeekableIOStream>(io.get()), nullptr);
    // Position and contents are shared across the interfaces too: seeking to 1 here makes the next
    // read through io return 5, the second byte written.
    cast<ISeekableIOStream>(io.get())->seek(1);
    uint8_t byte = 0;
    io->readFully(&byte, 1);
    EXPECT_EQ(byte, 5);
}
