/*
 * Pins down how CMemoryBlock manages its size, capacity and contents, and how it writes itself to
 * and reads itself from a data stream. The tests build blocks with blockOf, change them and read
 * the result back with bytesOf, which sees only the bytes in use; capacity is asked for separately
 * because it may exceed the size. The stream tests use two small streams over byte vectors, so the
 * exact bytes written can be compared and then fed back, whole or cut short. Bad arguments and
 * stream failures must surface as exceptions.
 */
#include "kivo/CMemoryBlock.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/IDataInStream.h"
#include "kivo/IDataOutStream.h"
#include "kivo/IURI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using kivo::CMemoryBlock;
using kivo::P;

namespace {

P<CMemoryBlock> blockOf(std::vector<uint8_t> bytes) {
    return CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data());
}

std::vector<uint8_t> bytesOf(const kivo::IMemoryBlock& block) {
    return std::vector<uint8_t>(block.getData(), block.getData() + block.getSize());
}

} // namespace

TEST(CMemoryBlockTest, CreatesOwnedCopiesOfExactlyTheSize) {
    const uint8_t data[] = {1, 2, 3, 4};
    P<CMemoryBlock> block = CMemoryBlock::create(4, data);
    EXPECT_EQ(4, block->getSize());
    EXPECT_EQ(4, block->getCapacity());
    // A different address shows that the bytes were copied, so the block does not depend on the
    // caller's array afterwards.
    EXPECT_NE(data, block->getData());
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), bytesOf(*block));

    // Without a source only size and capacity are checked, because the test relies on no
    // particular contents.
    P<CMemoryBlock> unwritten = CMemoryBlock::create(8);
    EXPECT_EQ(8, unwritten->getSize());
    EXPECT_EQ(8, unwritten->getCapacity());

    // A size of zero gives a null data pointer even though a source was passed, and the new handle
    // holds the single reference.
    P<CMemoryBlock> empty = CMemoryBlock::create(0, data);
    EXPECT_EQ(0, empty->getSize());
    EXPECT_EQ(0, empty->getCapacity());
    EXPECT_EQ(nullptr, empty->getData());
    EXPECT_EQ(1, empty->getReferenceCount());
}

TEST(CMemoryBlockTest, ComparesSizesFirstThenUnsignedBytes) {
    struct Case {
        std::vector<uint8_t> left, right;
        int32_t expected;
    };
    // Size outranks content: three nines against five zeros, a gap of two bytes, gives -2. With
    // equal sizes the first differing byte decides, giving -1 or 1. The 0x80 and 0x7F pairs guard
    // the unsigned comparison: as signed chars they would be -128 and 127, and the sign would
    // flip.
    const Case cases[] = {
        {{9, 9, 9}, {0, 0, 0, 0, 0}, -2},
        {{0, 0, 0, 0, 0}, {9, 9, 9}, 2},
        {{1, 2}, {1, 3}, -1},
        {{1, 3}, {1, 2}, 1},
        {{1, 2}, {1, 2}, 0},
        {{}, {}, 0},
        {{0x80}, {0x7F}, 1},
        {{0x7F}, {0x80}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, blockOf(c.left)->compare(blockOf(c.right)))
            << c.left.size() << " against " << c.right.size();
    }
}

TEST(CMemoryBlockTest, StartsWithComparesThePrefixBytes) {
    P<CMemoryBlock> block = blockOf({1, 2, 3});
    EXPECT_TRUE(block->startsWith(block));
    EXPECT_TRUE(block->startsWith(blockOf({1, 2})));
    // An empty prefix matches, while a prefix longer than the block does not, even when all the
    // bytes they share agree.
    EXPECT_TRUE(block->startsWith(blockOf({})));
    EXPECT_FALSE(block->startsWith(blockOf({1, 3})));
    EXPECT_FALSE(blockOf({1, 2})->startsWith(block));
}

TEST(CMemoryBlockTest, RemoveKeepsTheCapacity) {
    P<CMemoryBlock> block = blockOf({10, 20, 30, 40});
    block->remove(1, 2);
    EXPECT_EQ((std::vector<uint8_t>{10, 40}), bytesOf(*block));
    EXPECT_EQ(4, block->getCapacity());
    // The size is 2 here, so position 2 is the end of the block; a count of zero is accepted there
    // and changes nothing.
    block->remove(2, 0);
    block->remove(0, 2);
    EXPECT_EQ(0, block->getSize());
}

TEST(CMemoryBlockTest, SetCapacityReallocatesExactlyAndCutsTheSize) {
    P<CMemoryBlock> block = blockOf({1, 2, 3, 4, 5});
    // Shrinking below the size drops the tail, so 3, 4 and 5 are lost. Going on to zero also gives
    // up the buffer and leaves a null data pointer.
    block->setCapacity(2);
    EXPECT_EQ(2, block->getCapacity());
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), bytesOf(*block));
    block->setCapacity(0);
    EXPECT_EQ(0, block->getSize());
    EXPECT_EQ(nullptr, block->getData());
}

TEST(CMemoryBlockTest, GrowsToExactlyTheSizeAskedFor) {
    P<CMemoryBlock> block = blockOf({1, 2});
    block->append("\x03\x04\x05", 3);
    EXPECT_EQ(5, block->getCapacity());
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5}), bytesOf(*block));
    // Cutting the size leaves the capacity at 5, and ensureCapacity only raises it: asking for 3
    // changes nothing, asking for 7 gives exactly 7.
    block->setSize(1);
    EXPECT_EQ(5, block->getCapacity());
    block->ensureCapacity(3);
    EXPECT_EQ(5, block->getCapacity());
    block->ensureCapacity(7);
    EXPECT_EQ(7, block->getCapacity());
    EXPECT_EQ((std::vector<uint8_t>{1}), bytesOf(*block));
}

TEST(CMemoryBlockTest, FillWritesOnlyTheBytesInUse) {
    P<CMemoryBlock> block = blockOf({1, 2, 3, 4, 5, 6, 7, 8});
    block->setSize(3);
    block->fill(0xFF);
    EXPECT_EQ(8, block->getCapacity());
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFF}), bytesOf(*block));
    // Raising the size within the capacity uncovers the old bytes again. That 4 to 8 are still
    // there proves fill stopped at the third byte.
    block->setSize(8);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 4, 5, 6, 7, 8}), bytesOf(*block));
}

TEST(CMemoryBlockTest, AssignAndAppendCopyBytes) {
    P<CMemoryBlock> block = CMemoryBlock::create(0);
    block->assign("abc", 3);
    EXPECT_EQ((std::vector<uint8_t>{'a', 'b', 'c'}), bytesOf(*block));
    block->append(blockOf({'d'}));
    block->assign("xy", 2);
    EXPECT_EQ((std::vector<uint8_t>{'x', 'y'}), bytesOf(*block));
    // A null source is accepted as long as the count is zero; with a count of 1 it is refused.
    block->append(nullptr, 0);
    EXPECT_EQ(2, block->getSize());
}

TEST(CMemoryBlockTest, AppendingOrAssigningItsOwnBytesSurvivesTheMove) {
    P<CMemoryBlock> block = blockOf({1, 2, 3});
    // The block is full at 3 bytes, so doubling it needs a larger buffer. The source is the old
    // buffer, which must stay readable until its bytes have been copied.
    block->append(block);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 1, 2, 3}), bytesOf(*block));
    // The source again lies inside the block: the bytes at offsets 3 and 4 are 1 and 2, and they
    // must reach the front before the size is cut to 2.
    block->assign(block->getData() + 3, 2);
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), bytesOf(*block));
}

TEST(CMemoryBlockTest, RejectsNegativeCountsAndRangesOutsideTheBlock) {
    P<CMemoryBlock> block = blockOf({1, 2, 3});
    // The calls share one block and run in order, so the single comparison after the loop shows
    // that no refused call altered it. remove(2, 2) starts inside the three bytes but would end at
    // 4, one past the end.
    const std::function<void()> calls[] = {
        [&] { block->setSize(-1); },
        [&] { block->setCapacity(-1); },
        [&] { block->ensureCapacity(-1); },
        [&] { block->remove(-1, 1); },
        [&] { block->remove(1, -1); },
        [&] { block->remove(2, 2); },
        [&] { block->append("x", -1); },
        [&] { block->append(nullptr, 1); },
        [&] { block->assign("x", -1); },
        [&] { block->compare(nullptr); },
        [] { CMemoryBlock::create(-4); },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), kivo::CInvalidArgError);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), bytesOf(*block));
}

namespace {

// Data streams over a byte vector; no class of the library implements them.
class CVectorOutStream : public kivo::CObject, public virtual kivo::IDataOutStream {
public:
    void write(const void* data, int32_t count) override {
        if (closed)
            throw kivo::CStreamClosedError();
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        this->bytes.insert(this->bytes.end(), bytes, bytes + count);
    }
    // Emits the low byte first, so 3 becomes 3, 0, 0, 0. Shifting the unsigned value keeps
    // negative numbers well defined.
    void writeInt32(int32_t value) override {
        for (int shift = 0; shift < 32; shift += 8) {
            uint8_t byte = static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift);
            write(&byte, 1);
        }
    }
    int32_t writeAndCount(const void* data, int32_t count) override {
        write(data, count);
        return count;
    }
    void flush() override {}
    int64_t getPosition() override { return static_cast<int64_t>(bytes.size()); }
    int64_t getSize() override { return static_cast<int64_t>(bytes.size()); }
    bool isClosed() override { return closed; }
    void close() override { closed = true; }
    P<kivo::IURI> getURI() override { return nullptr; }
    std::vector<uint8_t> bytes;
    bool closed = false;
};

class CVectorInStream : public kivo::CObject, public virtual kivo::IDataInStream {
public:
    explicit CVectorInStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    // Checks the range before copying, so a failed read leaves both the buffer and the position
    // untouched.
    void readFully(void* buffer, int32_t count) override {
        if (position + count > bytes.size())
            throw kivo::CEndOfStreamError();
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(count));
        position += static_cast<size_t>(count);
    }
    int32_t readInt32() override {
        uint8_t b[4];
        readFully(b, 4);
        // Mirrors writeInt32. The top byte is widened to unsigned before the shift, because 0xFF
        // << 24 does not fit a signed int.
        return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    int32_t read(void* buffer, int32_t count) override {
        // Cut to the bytes left, so the readFully call below cannot run out of data for this
        // reason.
        int32_t n = std::min(count, static_cast<int32_t>(bytes.size() - position));
        readFully(buffer, n);
        return n;
    }
    int32_t readBuffer(void* buffer, int32_t count) override { return read(buffer, count); }
    void skipFully(int32_t count) override { position += static_cast<size_t>(count); }
    int32_t skip(int32_t count) override {
        int32_t n = std::min(count, static_cast<int32_t>(bytes.size() - position));
        position += static_cast<size_t>(n);
        return n;
    }
    int32_t skipBytes(int32_t count) override { return skip(count); }
    bool isEndOfStream() override { return position >= bytes.size(); }
    int64_t getPosition() override { return static_cast<int64_t>(position); }
    int64_t getSize() override { return static_cast<int64_t>(bytes.size()); }
    bool isClosed() override { return false; }
    void close() override {}
    P<kivo::IURI> getURI() override { return nullptr; }
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

} // namespace

TEST(CMemoryBlockTest, SerialisesItsSizeThenItsBytes) {
    P<CMemoryBlock> block = blockOf({0xAA, 0xBB, 0xCC});
    CVectorOutStream out;
    block->serialize(&out);
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 0, 0, 0xAA, 0xBB, 0xCC}), out.bytes);

    CVectorInStream in(out.bytes);
    // The target starts longer than the stored block, so equality afterwards shows that
    // deserialize replaced all eight bytes rather than overwriting the first three. The position
    // check shows that exactly 4 + 3 = 7 bytes were consumed.
    P<CMemoryBlock> copy = blockOf({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_TRUE(copy->deserialize(&in));
    EXPECT_EQ(0, copy->compare(block));
    EXPECT_EQ(out.bytes.size(), in.position);
}

TEST(CMemoryBlockTest, EmptyBlockSerialisesAsASizeOfZero) {
    CVectorOutStream out;
    CMemoryBlock::create(0)->serialize(&out);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), out.bytes);
    CVectorInStream in(out.bytes);
    P<CMemoryBlock> block = blockOf({1});
    EXPECT_TRUE(block->deserialize(&in));
    EXPECT_EQ(0, block->getSize());
}

TEST(CMemoryBlockTest, StreamFailuresReachTheCaller) {
    CVectorOutStream closed;
    closed.closed = true;
    EXPECT_THROW(blockOf({1})->serialize(&closed), kivo::CStreamClosedError);

    // The size field announces 5 bytes but only 2 follow, so the size is read and the contents run
    // short.
    CVectorInStream shortStream({5, 0, 0, 0, 1, 2});
    EXPECT_THROW(CMemoryBlock::create(0)->deserialize(&shortStream), kivo::CEndOfStreamError);

    // Four 0xFF bytes read as -1, a size the block must refuse as an invalid argument before it
    // asks for contents.
    CVectorInStream negative({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(CMemoryBlock::create(0)->deserialize(&negative), kivo::CInvalidArgError);
}
