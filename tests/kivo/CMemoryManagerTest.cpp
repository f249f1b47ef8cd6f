/*
 * Checks a pooling allocator that lends out blocks whose capacity is a power of two strictly above
 * the requested size. Size class n has capacity 2 << n, so class 0 holds 2 bytes and class 8 holds
 * 512. Dropping the last reference to a pooled block hands it back to its manager, where a later
 * request of that class finds it. A request too big for the classes gets a heap block that is not
 * pooled. In these checks getCachedSize() reports half the capacity of each idle block, such as 64
 * for a capacity of 128.
 */
#include "kivo/CMemoryManager.h"

#include "kivo/CCachedMemoryBlock.h"
#include "kivo/CCastError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/Cast.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using kivo::CCachedMemoryBlock;
using kivo::CMemoryManager;
using kivo::IMemoryBlock;
using kivo::P;

TEST(CMemoryManagerTest, SortsRequestsIntoPowerOfTwoClasses) {
    struct Case {
        int32_t size, capacity;
    };
    // A power of two goes into the next class up: 127 still fits capacity 128, but 128 gets 256.
    const Case cases[] = {{1, 2}, {2, 4}, {3, 4}, {100, 128}, {127, 128}, {128, 256}, {4096, 8192}};
    P<CMemoryManager> manager = CMemoryManager::create();
    for (const Case& c : cases) {
        P<IMemoryBlock> block = manager->allocate(c.size);
        ASSERT_NE(nullptr, kivo::cast<CCachedMemoryBlock>(block)) << c.size;
        EXPECT_EQ(c.size, block->getSize());
        EXPECT_EQ(c.capacity, block->getCapacity()) << c.size;
    }
}

TEST(CMemoryManagerTest, EmptyRequestTakesTheSmallestClass) {
    P<CMemoryManager> manager = CMemoryManager::create();
    P<IMemoryBlock> block = manager->allocate(0);
    CCachedMemoryBlock* cached = kivo::cast<CCachedMemoryBlock>(block);
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(0, cached->getSizeClass());
    EXPECT_EQ(0, block->getSize());
    EXPECT_EQ(2, block->getCapacity());
    block->fill(0);
    block = nullptr;
    EXPECT_EQ(1u, manager->getCachedSize());
    EXPECT_EQ(2, manager->allocate(1)->getCapacity());
}

TEST(CMemoryManagerTest, NegativeRequestTakesTheSmallestClassAsAnEmptyBlock) {
    P<CMemoryManager> manager = CMemoryManager::create();
    P<IMemoryBlock> block = manager->allocate(-5);
    CCachedMemoryBlock* cached = kivo::cast<CCachedMemoryBlock>(block);
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(0, cached->getSizeClass());
    EXPECT_EQ(0, block->getSize());
    EXPECT_EQ(2, block->getCapacity());
}

TEST(CMemoryManagerTest, RequestBeyondTheLargestClassGetsAHeapBlock) {
    // Four classes cover capacities 2, 4, 8 and 16, so 15 is the largest pooled request and 16
    // already falls outside.
    P<CMemoryManager> manager = kivo::make<CMemoryManager>(4);
    P<IMemoryBlock> block = manager->allocate(16);
    EXPECT_NE(nullptr, kivo::cast<kivo::CMemoryBlock>(block));
    EXPECT_EQ(16, block->getCapacity());
    EXPECT_NE(nullptr, kivo::cast<CCachedMemoryBlock>(manager->allocate(15)));
    block = nullptr;
    // The 8 comes from the pooled block of capacity 16, released at the end of its statement; the
    // heap block adds nothing.
    EXPECT_EQ(8u, manager->getCachedSize());
}

TEST(CMemoryManagerTest, ReleasedBlockIsLentAgain) {
    P<CMemoryManager> manager = CMemoryManager::create();
    P<IMemoryBlock> block = manager->allocate(64);
    IMemoryBlock* first = block.get();
    const uint8_t* buffer = block->getData();
    block = nullptr;
    EXPECT_EQ(64u, manager->getCachedSize());
    // The raw pointer stays usable because the manager keeps the idle block object itself, with a
    // count of 0, and not just its buffer.
    EXPECT_EQ(0, dynamic_cast<CCachedMemoryBlock*>(first)->getReferenceCount());

    // 70 shares the 128-byte class with 64, so the same object comes back with its size set anew.
    block = manager->allocate(70);
    EXPECT_EQ(first, block.get());
    EXPECT_EQ(buffer, block->getData());
    EXPECT_EQ(70, block->getSize());
    EXPECT_EQ(1, dynamic_cast<CCachedMemoryBlock*>(first)->getReferenceCount());
    EXPECT_EQ(0u, manager->getCachedSize());
}

TEST(CMemoryManagerTest, LastReturnedBlockIsLentFirst) {
    P<CMemoryManager> manager = CMemoryManager::create();
    P<IMemoryBlock> a = manager->allocate(64);
    P<IMemoryBlock> b = manager->allocate(100);
    IMemoryBlock* rawA = a.get();
    IMemoryBlock* rawB = b.get();
    a = nullptr;
    b = nullptr;
    // The temporary reference ends with this statement, so B is first in line again for the next
    // request; A is reached once B is held.
    EXPECT_EQ(rawB, manager->allocate(80).get());
    P<IMemoryBlock> next = manager->allocate(80);
    EXPECT_EQ(rawB, next.get());
    P<IMemoryBlock> other = manager->allocate(80);
    EXPECT_EQ(rawA, other.get());
}

TEST(CMemoryManagerTest, PurgeFreesEveryCachedBlock) {
    P<CMemoryManager> manager = CMemoryManager::create();
    manager->allocate(2);
    {
        P<IMemoryBlock> one = manager->allocate(4);
        P<IMemoryBlock> two = manager->allocate(5);
    }
    // Capacities 4, 8 and 8 count as 2 + 4 + 4 = 10. The two blocks of the inner scope are held
    // together, so the second cannot reuse the first.
    EXPECT_EQ(10u, manager->getCachedSize());
    manager->purge();
    EXPECT_EQ(0u, manager->getCachedSize());
}

TEST(CMemoryManagerTest, GrowingMovesTheBytesAndRecyclesTheOldBuffer) {
    P<CMemoryManager> manager = CMemoryManager::create();
    P<IMemoryBlock> block = manager->allocate(100);
    for (int i = 0; i < 100; ++i)
        block->getData()[i] = static_cast<uint8_t>(i);
    const uint8_t* oldBuffer = block->getData();

    // 300 needs class 8, with 2 << 8 = 512 bytes. The block object stays while its buffer is
    // exchanged, and the old 128-byte buffer goes to the cache, counted as 64.
    block->setCapacity(300);
    EXPECT_EQ(512, block->getCapacity());
    EXPECT_EQ(100, block->getSize());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(i, block->getData()[i]);
    EXPECT_EQ(8, dynamic_cast<CCachedMemoryBlock*>(block.get())->getSizeClass());
    EXPECT_EQ(64u, manager->getCachedSize());

    P<IMemoryBlock> reuse = manager->allocate(64);
    EXPECT_EQ(oldBuffer, reuse->getData());
}

TEST(CMemoryManagerTest, SmallerCapacityOnlyCutsTheSize) {
    P<CMemoryManager> manager = CMemoryManager::create();
    P<IMemoryBlock> block = manager->allocate(100);
    const uint8_t* buffer = block->getData();
    // The size may not exceed the requested capacity, so it drops from 100 to 10, while the buffer
    // keeps its 128 bytes and its address.
    block->setCapacity(10);
    EXPECT_EQ(10, block->getSize());
    EXPECT_EQ(128, block->getCapacity());
    EXPECT_EQ(buffer, block->getData());
}

TEST(CMemoryManagerTest, AppendGrowsACachedBlockThroughItsManager) {
    P<CMemoryManager> manager = CMemoryManager::create();
    P<IMemoryBlock> block = manager->allocate(3);
    std::memcpy(block->getData(), "abc", 3);
    block->append("defgh", 5);
    // 3 + 5 = 8 bytes need the capacity strictly above 8, hence 16; the 19 bytes assigned next
    // outgrow that and need 32.
    EXPECT_EQ(16, block->getCapacity());
    EXPECT_EQ(0, std::memcmp("abcdefgh", block->getData(), 8));
    block->assign("0123456789abcdefXYZ", 19);
    EXPECT_EQ(32, block->getCapacity());
    EXPECT_EQ(0, std::memcmp("0123456789abcdefXYZ", block->getData(), 19));
}

TEST(CMemoryManagerTest, GrowingBeyondTheLargestClassIsACastErrorThatKeepsTheBlock) {
    P<CMemoryManager> manager = kivo::make<CMemoryManager>(3);
    P<IMemoryBlock> block = manager->allocate(5);
    std::memcpy(block->getData(), "hello", 5);
    // Three classes end at capacity 8. The failure must come before the block gives up its buffer,
    // or the contents checked below would be lost.
    EXPECT_THROW(block->setCapacity(9), kivo::CCastError);
    EXPECT_EQ(8, block->getCapacity());
    EXPECT_EQ(5, block->getSize());
    EXPECT_EQ(0, std::memcmp("hello", block->getData(), 5));
}

TEST(CMemoryManagerTest, LentBlocksKeepTheManagerAlive) {
    P<IMemoryBlock> block;
    {
        P<CMemoryManager> manager = CMemoryManager::create();
        block = manager->allocate(10);
        // One reference is the local pointer's, the other belongs to the lent block, which needs
        // its manager on release.
        EXPECT_EQ(2, manager->getReferenceCount());
    }
    std::memset(block->getData(), 1, 10);
    // The last release returns the block to a manager nobody else holds,
    // which then purges it along with itself.
    block = nullptr;
}

TEST(CMemoryManagerTest, RejectsClassCountsBeyondSignedCapacities) {
    // 31 classes would end with capacity 2 << 30 = 2^31, one more than int32_t can hold.
    EXPECT_THROW(CMemoryManager(31), kivo::CInvalidArgError);
    EXPECT_THROW(CMemoryManager(-1), kivo::CInvalidArgError);
}

TEST(CMemoryManagerTest, BlocksMayBeLentAndReturnedOnAnyThread) {
    P<CMemoryManager> manager = CMemoryManager::create();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&manager, t] {
            for (int i = 0; i < 2000; ++i) {
                P<IMemoryBlock> block = manager->allocate(1 + (i + t) % 200);
                block->fill(static_cast<uint8_t>(t));
                // Reading the pattern back shows whether another thread was lent the same buffer
                // meanwhile. A failed ASSERT leaves just this thread's lambda.
                for (int32_t b = 0; b < block->getSize(); ++b)
                    ASSERT_EQ(t, block->getData()[b]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    uint32_t cached = manager->getCachedSize();
    EXPECT_GT(cached, 0u);
    manager->purge();
    EXPECT_EQ(0u, manager->getCachedSize());
}
