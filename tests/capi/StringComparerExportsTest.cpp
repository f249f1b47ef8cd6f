/*
 * Checks the comparers that a host creates by kind number and calls through a handle. The table of
 * cases fixes how the kinds differ: 0 and 1 compare digits as characters, 2 and 3 compare runs of
 * digits by value, and 1 and 3 ignore case. A result of 0 means equal texts but also unusable
 * arguments, and the last error stays empty in both cases.
 */
#include "capi/HostTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo::test;

namespace {

// Only the sign of a comparison is compared with the table, since its size can vary, as the -2
// below shows.
int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// One comparer of each kind for a test, released at its end.
class StringComparerExports : public ::testing::Test {
protected:
    void SetUp() override {
        for (int kind = 0; kind < 4; ++kind) {
            comparers[kind] = KIVO_StringComparer_CreateComparer(kind);
            ASSERT_NE(nullptr, comparers[kind]) << kind;
        }
    }
    void TearDown() override {
        for (KIVO_HANDLE comparer : comparers)
            KIVO_IBase_Release(comparer);
    }

    // Starts as null handles because TearDown runs even when an ASSERT ends SetUp early.
    KIVO_HANDLE comparers[4] = {};
};

} // namespace

TEST_F(StringComparerExports, EachKindOrdersAsItsComparer) {
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        int byKind[4];
    };
    // "a007" and "a7" differ as characters but are equal by value. 4294967297 is 2^32 + 1 and
    // would wrap to 1 in 32 bits, landing below 2. The Arabic-Indic digits for 2 and 10 order as
    // characters in every kind, so only ASCII digits form numbers.
    const Case cases[] = {
        {L"file9", L"file10", {1, 1, -1, -1}},
        {L"file10", L"file9", {-1, -1, 1, 1}},
        {L"a007", L"a7", {-1, -1, 0, 0}},
        {L"10", L"abc", {-1, -1, -1, -1}},
        {L"x1", L"x1y", {-1, -1, -1, -1}},
        {L"File10", L"file10", {-1, 0, -1, 0}},
        {L"3000000000", L"1", {1, 1, 1, 1}},
        {L"4294967297", L"2", {1, 1, 1, 1}},
        {L"\u0662", L"\u0661\u0660", {1, 1, 1, 1}},
        {L"same", L"same", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind < 4; ++kind) {
            EXPECT_EQ(c.byKind[kind], sign(KIVO_StringComparer_Compare(comparers[kind], c.first, c.second)))
                << "kind " << kind << ": " << std::wstring(c.first) << " / " << c.second;
            EXPECT_TRUE(hasNoLastError());
        }
    }
}

TEST_F(StringComparerExports, NaturalOrderReturnsTheRunCountDifference) {
    // "x1" has two runs and "x01y2" has four; the shared runs are equal, as 01 is 1, which leaves
    // 2 - 4 = -2.
    EXPECT_EQ(-2, KIVO_StringComparer_Compare(comparers[2], L"x1", L"x01y2"));
}

TEST(StringComparerExportsKinds, UnknownKindGivesNullWithoutALastError) {
    const int kinds[] = {4, -1, 100, -2147483647 - 1};
    for (int kind : kinds) {
        EXPECT_EQ(nullptr, KIVO_StringComparer_CreateComparer(kind)) << kind;
        EXPECT_TRUE(hasNoLastError()) << kind;
    }
}

TEST_F(StringComparerExports, NullTextsAndInvalidHandlesGiveZeroWithoutALastError) {
    EXPECT_EQ(0, KIVO_StringComparer_Compare(comparers[2], nullptr, L"a"));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(0, KIVO_StringComparer_Compare(comparers[0], L"a", nullptr));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(0, KIVO_StringComparer_Compare(nullptr, L"a", L"b"));
    EXPECT_TRUE(hasNoLastError());
}

TEST(StringComparerExportsHandles, HandleOfAnotherKindOfObjectGivesZeroWithoutALastError) {
    Handle block(KIVO_MemoryBlock_create());
    ASSERT_NE(nullptr, block.get());
    // Each kind of comparer orders these texts as unequal, so 0 shows that no comparison took
    // place.
    EXPECT_EQ(0, KIVO_StringComparer_Compare(block.get(), L"file9", L"file10"));
    EXPECT_TRUE(hasNoLastError());
}
