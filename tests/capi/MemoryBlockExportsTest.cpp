/*
 * Tests the memory block exports through their handles: bytes are copied into a block and read
 * back by copy or by raw pointer, and bad input gives zero or null. Each call's effect on the last
 * error is checked too, so the order of calls within a test matters.
 */
#include "capi/HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kivo::test;

TEST(MemoryBlockExports, CopiesBytesInAndOut) {
    const unsigned char data[] = {0xDE, 0xAD, 0xBE, 0xEF};
    Handle block(KIVO_MemoryBlock_create1(data, 4));
    ASSERT_NE(nullptr, block.get());
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(4, KIVO_MemoryBlock_getSize(block.get()));

    // The fifth byte is a guard: getData must write the block's four bytes and leave 0x55 alone.
    unsigned char out[5] = {0, 0, 0, 0, 0x55};
    EXPECT_EQ(1, KIVO_MemoryBlock_getData(block.get(), out));
    EXPECT_EQ(0, std::memcmp(data, out, 4));
    EXPECT_EQ(0x55, out[4]);

    const void* raw = KIVO_MemoryBlock_getRawData(block.get());
    ASSERT_NE(nullptr, raw);
    // A different address shows that the block holds its own copy of the caller's bytes.
    EXPECT_NE(static_cast<const void*>(data), raw);
    EXPECT_EQ(0, std::memcmp(data, raw, 4));
}

TEST(MemoryBlockExports, MakesBlocksOfUnwrittenOrNoBytes) {
    Handle unwritten(KIVO_MemoryBlock_create1(nullptr, 8));
    ASSERT_NE(nullptr, unwritten.get());
    EXPECT_EQ(8, KIVO_MemoryBlock_getSize(unwritten.get()));

    Handle empty(KIVO_MemoryBlock_create());
    ASSERT_NE(nullptr, empty.get());
    EXPECT_EQ(0, KIVO_MemoryBlock_getSize(empty.get()));
    // A null target is accepted here because there is nothing to copy; with three bytes in the
    // block it fails, as the last test shows.
    EXPECT_EQ(1, KIVO_MemoryBlock_getData(empty.get(), nullptr));
    EXPECT_TRUE(hasNoLastError());
}

TEST(MemoryBlockExports, NullHandlesGiveZeroWithoutALastError) {
    unsigned char out[4];
    EXPECT_EQ(0, KIVO_MemoryBlock_getSize(nullptr));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(0, KIVO_MemoryBlock_getData(nullptr, out));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(nullptr, KIVO_MemoryBlock_getRawData(nullptr));
    EXPECT_TRUE(hasNoLastError());
}

TEST(MemoryBlockExports, FailuresBecomeTheLastErrorUntilTheNextCall) {
    EXPECT_EQ(nullptr, KIVO_MemoryBlock_create1(nullptr, -1));
    EXPECT_EQ(L"Object error", takeText(KIVO_GetLastErrorType()));
    // The message is still there after the type was read, so reading one does not clear the other.
    EXPECT_NE(std::wstring::npos, takeText(KIVO_GetLastErrorMessage()).find(L"negative size"));

    Handle block(KIVO_MemoryBlock_create1("abc", 3));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(0, KIVO_MemoryBlock_getData(block.get(), nullptr));
    EXPECT_EQ(L"Object error", takeText(KIVO_GetLastErrorType()));
    // The failed copy leaves the block usable, and this successful call clears the last error.
    EXPECT_EQ(3, KIVO_MemoryBlock_getSize(block.get()));
    EXPECT_TRUE(hasNoLastError());
}
