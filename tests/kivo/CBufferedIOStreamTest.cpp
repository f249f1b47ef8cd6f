/*
 * Exercises a first-in, first-out byte stream kept as a chain of memory blocks: writes add bytes
 * at the back, appended blocks are linked in without copying, and reads and skips consume from the
 * front. Size means the bytes still unread, and the position stays 0. Closing marks that the
 * writer is done but drops nothing, so the end of the stream is reached when it is both closed and
 * empty. The main test replays scripted sessions against a plain queue, and the others cover block
 * ownership, errors and closing.
 */
#include "kivo/CBufferedIOStream.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CMemoryManager.h"
#include "kivo/Cast.h"

#include "kivo/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::Bytes;
using kivo::test::blockOf;
using kivo::test::writtenTo;

namespace {

Bytes readBytes(IInStream& stream, int32_t n) {
    Bytes out(static_cast<size_t>(n));
    // Shrinks the result to what read() reports, so a short read shows up as a shorter array
    // instead of trailing zeros.
    out.resize(static_cast<size_t>(stream.read(out.data(), n)));
    return out;
}

// Writes, appended blocks, reads and skips of a session, checked against a
// plain queue of the same bytes.
enum class Op { write, append, read, skip, readFully, skipFully };
struct Step {
    Op op;
    int32_t n;
};

} // namespace

TEST(CBufferedIOStreamTest, ANewStreamIsEmptyAndOpen) {
    for (P<CBufferedIOStream> stream : {make<CBufferedIOStream>(), make<CBufferedIOStream>(CMemoryManager::create())}) {
        EXPECT_EQ(stream->getSize(), 0);
        EXPECT_EQ(stream->getPosition(), 0);
        EXPECT_FALSE(stream->isClosed());
        // Empty but open is not the end, since a writer may still add bytes. Reads in this state
        // return 0 and do not wait or raise.
        EXPECT_FALSE(stream->isEndOfStream());
        EXPECT_EQ(stream->getURI().get(), nullptr);
        EXPECT_EQ(readBytes(*stream, 4), Bytes());
        EXPECT_EQ(stream->skip(4), 0);
        EXPECT_NE(cast<IOutStream>(stream.get()), nullptr);
        EXPECT_NE(cast<IInStream>(stream.get()), nullptr);
    }
}

TEST(CBufferedIOStreamTest, HandsOutBytesInTheOrderTheyCameAcrossBlocks) {
    struct Session {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first session the writes hold 1-3 and 4-8; reading 6 crosses into the second block
    // and gives 1-6, and the next read asks for 6 but gets 7 and 8. In the skip session 3 bytes
    // go, 4 and 5 are read, 6-15 are skipped, and the last read gets 16-20.
    const Session sessions[] = {
        {"3 and 5, read 6 then the rest", {{Op::write, 3}, {Op::write, 5}, {Op::read, 6}, {Op::read, 6}}},
        {"more asked than held, then nothing", {{Op::write, 4}, {Op::read, 10}, {Op::read, 10}}},
        {"exactly one block", {{Op::write, 4}, {Op::read, 4}, {Op::write, 2}, {Op::read, 2}}},
        {"one byte a read over many blocks",
         {{Op::write, 2}, {Op::write, 1}, {Op::write, 3}, {Op::read, 1}, {Op::read, 1}, {Op::read, 1},
          {Op::read, 1}, {Op::read, 1}, {Op::read, 1}, {Op::read, 1}}},
        {"writes between reads", {{Op::write, 5}, {Op::read, 2}, {Op::write, 3}, {Op::read, 4}, {Op::write, 7},
                                  {Op::read, 1}, {Op::read, 9}}},
        {"skips inside and across blocks", {{Op::write, 10}, {Op::write, 10}, {Op::skip, 3}, {Op::read, 2},
                                            {Op::skip, 10}, {Op::read, 10}}},
        {"full skip of 15 over two blocks of 10", {{Op::write, 10}, {Op::write, 10}, {Op::skipFully, 15}, {Op::read, 10}}},
        {"full reads across blocks", {{Op::write, 3}, {Op::append, 4}, {Op::write, 2}, {Op::readFully, 8},
                                      {Op::readFully, 1}}},
        {"appended blocks between writes", {{Op::append, 4}, {Op::write, 3}, {Op::append, 0}, {Op::append, 2},
                                            {Op::read, 5}, {Op::read, 5}}},
        {"empty writes and reads change nothing", {{Op::write, 0}, {Op::read, 0}, {Op::write, 2}, {Op::read, 0},
                                                   {Op::skip, 0}, {Op::read, 3}}},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        P<CBufferedIOStream> stream = make<CBufferedIOStream>();
        std::deque<uint8_t> model;
        // Bytes are numbered through the whole session, so a lost, repeated or swapped byte
        // changes the comparison. The sessions write at most 20 bytes, far from wrapping.
        uint8_t next = 1;
        int index = 0;
        for (const Step& step : session.steps) {
            SCOPED_TRACE("step " + std::to_string(index++));
            Bytes expected;
            switch (step.op) {
            case Op::write:
            case Op::append: {
                Bytes bytes;
                for (int32_t i = 0; i < step.n; ++i)
                    bytes.push_back(next++);
                if (step.op == Op::write)
                    EXPECT_EQ(stream->writeAndCount(bytes.data(), step.n), step.n);
                else
                    stream->appendBlock(blockOf(bytes));
                model.insert(model.end(), bytes.begin(), bytes.end());
                break;
            }
            case Op::read:
            case Op::readFully:
            case Op::skip:
            case Op::skipFully: {
                // read and skip stop at what is held. The full variants would raise instead, so
                // the sessions use them only with enough bytes held, such as 8 of 9.
                size_t n = std::min<size_t>(static_cast<size_t>(step.n), model.size());
                // Copied before the erase below, which removes the same bytes from the model.
                expected.assign(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(n));
                model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(n));
                if (step.op == Op::read) {
                    EXPECT_EQ(readBytes(*stream, step.n), expected);
                } else if (step.op == Op::readFully) {
                    Bytes got(static_cast<size_t>(step.n));
                    stream->readFully(got.data(), step.n);
                    EXPECT_EQ(got, expected);
                } else if (step.op == Op::skip) {
                    EXPECT_EQ(stream->skip(step.n), static_cast<int32_t>(n));
                } else {
                    // Nothing is returned to compare; a wrong amount shows in the size check below
                    // and wrong bytes in the next read.
                    stream->skipFully(step.n);
                }
                break;
            }
            }
            EXPECT_EQ(stream->getSize(), static_cast<int64_t>(model.size()));
            EXPECT_EQ(stream->getPosition(), 0);
        }
    }
}

TEST(CBufferedIOStreamTest, AnAppendedBlockIsReadInPlaceAndLetGo) {
    P<CBufferedIOStream> stream = make<CBufferedIOStream>();
    P<CMemoryBlock> empty = CMemoryBlock::create(0);
    stream->appendBlock(empty);
    EXPECT_EQ(stream->getSize(), 0);
    // An empty block is not kept, so the test holds the sole reference.
    EXPECT_EQ(empty->getReferenceCount(), 1);

    P<CMemoryBlock> block = blockOf({1, 2, 3, 4});
    stream->appendBlock(block);
    EXPECT_EQ(block->getReferenceCount(), 2);
    // Not a copy: a change before the read is what the read gives.
    block->getData()[0] = 9;
    EXPECT_EQ(readBytes(*stream, 2), Bytes({9, 2}));
    // A half-read block must stay referenced, as its remaining bytes are still read from it; the
    // reference goes with its last byte.
    EXPECT_EQ(block->getReferenceCount(), 2);
    EXPECT_EQ(readBytes(*stream, 2), Bytes({3, 4}));
    EXPECT_EQ(block->getReferenceCount(), 1);
    EXPECT_THROW(stream->appendBlock(nullptr), CInvalidArgError);
}

TEST(CBufferedIOStreamTest, TakesItsBlocksFromTheGivenManager) {
    P<CMemoryManager> manager = CMemoryManager::create();
    P<CBufferedIOStream> stream = make<CBufferedIOStream>(manager.get());
    Bytes bytes(100, 7);
    stream->write(bytes.data(), 100);
    // The cache counts blocks given back, so it stays at zero while the stream still holds the one
    // in use.
    EXPECT_EQ(manager->getCachedSize(), 0u);
    EXPECT_EQ(readBytes(*stream, 100), bytes);
    // The block read up went back to the manager's cache.
    EXPECT_GT(manager->getCachedSize(), 0u);
}

TEST(CBufferedIOStreamTest, FullReadsAndSkipsPastTheHeldBytesTakeThemAndRaise) {
    P<CBufferedIOStream> stream = make<CBufferedIOStream>();
    stream->write("abc", 3);
    stream->write("de", 2);
    char buffer[8] = {};
    // The five held bytes are copied and consumed before the error is raised, so a caller cannot
    // retry the same read.
    EXPECT_THROW(stream->readFully(buffer, 8), CEndOfStreamError);
    EXPECT_EQ(std::string(buffer, 5), "abcde");
    EXPECT_EQ(stream->getSize(), 0);

    stream->write("xyz", 3);
    EXPECT_THROW(stream->skipFully(4), CEndOfStreamError);
    EXPECT_EQ(stream->getSize(), 0);
    // The error does not spoil the stream: later bytes are accepted and come out first.
    stream->write("!", 1);
    EXPECT_EQ(readBytes(*stream, 2), Bytes({'!'}));
}

TEST(CBufferedIOStreamTest, RefusesNegativeCountsAndMissingBuffers) {
    P<CBufferedIOStream> stream = make<CBufferedIOStream>();
    stream->write("abc", 3);
    char buffer[4] = {};
    EXPECT_THROW(stream->read(buffer, -1), CInvalidArgError);
    EXPECT_THROW(stream->readFully(buffer, -1), CInvalidArgError);
    EXPECT_THROW(stream->skip(-1), CInvalidArgError);
    EXPECT_THROW(stream->write(buffer, -1), CInvalidArgError);
    EXPECT_THROW(stream->read(nullptr, 2), CInvalidArgError);
    EXPECT_THROW(stream->write(nullptr, 2), CInvalidArgError);
    // Refused calls neither consume nor add bytes.
    EXPECT_EQ(stream->getSize(), 3);
}

TEST(CBufferedIOStreamTest, AClosedStreamHandsOutWhatItHoldsAndThenEnds) {
    P<CBufferedIOStream> stream = make<CBufferedIOStream>();
    stream->write("abcd", 4);
    stream->close();
    EXPECT_TRUE(stream->isClosed());
    EXPECT_FALSE(stream->isEndOfStream());
    EXPECT_EQ(readBytes(*stream, 2), Bytes({'a', 'b'}));
    // Writing after close() is still accepted: two bytes remain, and this one makes three.
    stream->write("e", 1);
    EXPECT_EQ(stream->getSize(), 3);
    stream->flush();
    EXPECT_EQ(stream->getURI().get(), nullptr);

    // A reader copying after the writer closed gets every byte.
    P<CMemoryIOStream> target = CMemoryIOStream::create();
    stream->copyTo(*target, nullptr, 2, nullptr);
    EXPECT_EQ(writtenTo(*target), Bytes({'c', 'd', 'e'}));
    EXPECT_TRUE(stream->isEndOfStream());

    stream->write("fg", 2);
    // The end is worked out from the current state, not remembered, so new bytes take it back.
    EXPECT_FALSE(stream->isEndOfStream());
    // clear() drops the bytes but does not reopen the stream, which is therefore at its end again.
    stream->clear();
    EXPECT_EQ(stream->getSize(), 0);
    EXPECT_TRUE(stream->isClosed());
    EXPECT_TRUE(stream->isEndOfStream());
}

TEST(CBufferedIOStreamTest, ClearDropsEverythingHeldAndKeepsTheStreamOpen) {
    P<CBufferedIOStream> stream = make<CBufferedIOStream>();
    stream->write("abc", 3);
    // Leaves the front block partly read. If clear() kept that read offset, the next read would
    // lose the 'x'.
    stream->skip(1);
    stream->clear();
    EXPECT_EQ(stream->getSize(), 0);
    EXPECT_FALSE(stream->isClosed());
    stream->write("xy", 2);
    EXPECT_EQ(readBytes(*stream, 5), Bytes({'x', 'y'}));
}

TEST(CBufferedIOStreamTest, AnOutputStreamCopiesIntoIt) {
    P<CBufferedIOStream> stream = make<CBufferedIOStream>();
    P<CMemoryIOStream> source = kivo::test::memoryStreamOf({1, 2, 3, 4, 5});
    stream->copyFrom(*source, nullptr, 2, nullptr);
    // The source is longer than the 2 passed to copyFrom, so one round of that size would not
    // bring over all five bytes.
    EXPECT_EQ(stream->getSize(), 5);
    EXPECT_EQ(readBytes(*stream, 5), Bytes({1, 2, 3, 4, 5}));
}
