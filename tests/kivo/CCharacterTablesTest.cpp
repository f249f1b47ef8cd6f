#include "kivo/CCharacterTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kivo {
namespace {

struct CaseMapping {
    uint32_t cp;
    uint32_t lower;
    uint32_t upper;
};

TEST(CCharacterTablesTest, MapsSimpleCaseMappingsOfUnicode40) {
    const CaseMapping cases[] = {
        {0x0041, 0x0061, 0x0041},
        {0x0061, 0x0061, 0x0041},
        {0x0130, 0x0069, 0x0130},
        {0x0131, 0x0131, 0x0049},
        {0x01C5, 0x01C6, 0x01C4},
        {0x2160, 0x2170, 0x2160},
        {0x2170, 0x2170, 0x2160},
        {0x10400, 0x10428, 0x10400},
        {0x10428, 0x10428, 0x10400},
        {0x00DF, 0x00DF, 0x00DF},
        {0x0000, 0x0000, 0x0000},
        {0x2FA1D, 0x2FA1D, 0x2FA1D},
        {0x2FA1E, 0x2FA1E, 0x2FA1E},
        {0x10FFFF, 0x10FFFF, 0x10FFFF},
        {0x80000000u, 0x80000000u, 0x80000000u},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const CaseMapping& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << c.cp);
        EXPECT_EQ(CCharacterTables::toLower(c.cp), c.lower);
        EXPECT_EQ(CCharacterTables::toUpper(c.cp), c.upper);
    }
}

// The ignore-case search folds ASCII without the tables and relies on this.
TEST(CCharacterTablesTest, LowersOnlyAToZBelow0x80) {
    for (uint32_t cp = 0; cp < 0x80; ++cp) {
        const uint32_t expected = cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp;
        EXPECT_EQ(CCharacterTables::toLower(cp), expected) << cp;
    }
}

TEST(CCharacterTablesTest, CoversU0000ToU2FA1D) {
    EXPECT_EQ(CCharacterTables::global().getCount(), 0x2FA1E);
}

TEST(CCharacterTablesTest, MapsNegativeSignedCodePointsToThemselves) {
    for (int32_t cp : {-1, -0x41, INT32_MIN}) {
        EXPECT_EQ(CCharacterTables::toLower(cp), cp);
        EXPECT_EQ(CCharacterTables::toUpper(cp), cp);
    }
    EXPECT_EQ(CCharacterTables::toLower(int32_t{0x41}), 0x61);
}

// Characters and mappings that came after Unicode 4.0: the characters map to
// themselves, and older characters keep no mapping onto the newer ones.
TEST(CCharacterTablesTest, LeavesOutCharactersAndMappingsAddedAfterUnicode40) {
    const CaseMapping cases[] = {
        {0x1E9E, 0x1E9E, 0x1E9E},  // capital sharp s (5.1), lower U+00DF today
        {0x2C00, 0x2C00, 0x2C00},  // Glagolitic capital azu (4.1)
        {0x2C30, 0x2C30, 0x2C30},  // Glagolitic small azu (4.1)
        {0xA640, 0xA640, 0xA640},  // Cyrillic capital zemlya (5.1)
        {0x10A0, 0x10A0, 0x10A0},  // Georgian capital an (1.1), lower U+2D00 (4.1) today
        {0x0265, 0x0265, 0x0265},  // Latin small turned h (1.1), upper U+A78D (6.0) today
    };
    for (const CaseMapping& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << c.cp);
        EXPECT_EQ(CCharacterTables::toLower(c.cp), c.lower);
        EXPECT_EQ(CCharacterTables::toUpper(c.cp), c.upper);
    }
}

// Compressed arrays of a small table of two blocks (1024 code points): delta
// block 0 is all zero, block 1 lowers A-Z, block 2 raises a-z.
struct SmallTables {
    int32_t count = 1024;
    std::vector<uint8_t> lowerIndex{0x01, 0x00};
    std::vector<uint8_t> upperIndex{0x02, 0x00};
    std::vector<uint8_t> deltas{
        0x81, 0xBF, 0x00, 0x00,                          // 512 x 0
        0x80, 0x00, 0x00, 0x00, 0xD9, 0x00, 0x20,        // 65 x 0, 26 x +32
        0x81, 0x64, 0x00, 0x00,                          // 421 x 0
        0x80, 0x20, 0x00, 0x00, 0xD9, 0x7F, 0xE0,        // 97 x 0, 26 x -32
        0x81, 0x44, 0x00, 0x00,                          // 389 x 0
    };
    int32_t deltaBlockCount = 3;

    bool loadInto(CCharacterTables& tables) const {
        return tables.load(count, lowerIndex.data(), lowerIndex.size(),
                           upperIndex.data(), upperIndex.size(),
                           deltas.data(), deltas.size(), deltaBlockCount);
    }
};

TEST(CCharacterTablesTest, LoadsTablesOnASeparateInstance) {
    CCharacterTables tables;
    ASSERT_TRUE(SmallTables().loadInto(tables));
    EXPECT_EQ(tables.getCount(), 1024);
    EXPECT_EQ(tables.lower(0x41u), 0x61u);
    EXPECT_EQ(tables.lower(0x5Au), 0x7Au);
    EXPECT_EQ(tables.lower(0x61u), 0x61u);
    EXPECT_EQ(tables.upper(0x7Au), 0x5Au);
    EXPECT_EQ(tables.lower(0x241u), 0x241u);
    EXPECT_EQ(tables.lower(0x400u), 0x400u);
}

TEST(CCharacterTablesTest, ClearMapsEveryCodePointToItself) {
    CCharacterTables tables;
    ASSERT_TRUE(SmallTables().loadInto(tables));
    tables.clear();
    EXPECT_EQ(tables.getCount(), 0);
    EXPECT_EQ(tables.lower(0x41u), 0x41u);
    EXPECT_EQ(tables.upper(0x61u), 0x61u);
}

TEST(CCharacterTablesTest, DecodesShortLongAndSingleByteRuns) {
    // 0x03 | 0xC2 0x07 | 0x80 0x00 0x05: one 3, three 7s, sixty-five 5s. Block
    // k of the deltas holds delta k throughout, so lower(cp) - cp shows the
    // index decoded for cp's block.
    const std::vector<uint8_t> index{0x03, 0xC2, 0x07, 0x80, 0x00, 0x05};
    const std::vector<uint8_t> zeroIndex{0x80, 0x04, 0x00};  // 69 x 0
    std::vector<uint8_t> deltas;
    for (uint8_t k = 0; k < 8; ++k)
        deltas.insert(deltas.end(), {0x81, 0xBF, 0x00, k});
    CCharacterTables tables;
    ASSERT_TRUE(tables.load(69 * 512, index.data(), index.size(), zeroIndex.data(), zeroIndex.size(),
                            deltas.data(), deltas.size(), 8));
    for (uint32_t b = 0; b < 69; ++b) {
        const uint32_t expected = b == 0 ? 3 : b <= 3 ? 7 : 5;
        const uint32_t cp = b * 512 + 0x1FF;
        EXPECT_EQ(tables.lower(cp) - cp, expected) << "block " << b;
        EXPECT_EQ(tables.upper(cp), cp) << "block " << b;
    }
}

TEST(CCharacterTablesTest, SignExtendsDeltasFrom15Bits) {
    const std::vector<uint8_t> index{0x00};
    const std::vector<uint8_t> deltas{0x7F, 0xFF, 0x40, 0x00, 0x3F, 0xFF, 0x81, 0xBC, 0x00, 0x00};
    CCharacterTables tables;
    ASSERT_TRUE(tables.load(512, index.data(), index.size(), index.data(), index.size(),
                            deltas.data(), deltas.size(), 1));
    EXPECT_EQ(tables.lower(int32_t{0}), -1);
    EXPECT_EQ(tables.lower(int32_t{1}), 1 - 16384);
    EXPECT_EQ(tables.lower(int32_t{2}), 2 + 16383);
    EXPECT_EQ(tables.lower(int32_t{3}), 3);
}

struct BrokenTables {
    const char* what;
    void (*spoil)(SmallTables&);
};

// Each case spoils one input of a load that would succeed. The failed load
// must also drop tables loaded before it.
TEST(CCharacterTablesTest, FailedLoadLeavesNothingLoaded) {
    const BrokenTables cases[] = {
        {"index one entry short", [](SmallTables& t) { t.lowerIndex = {0x01}; }},
        {"index with a trailing byte", [](SmallTables& t) { t.upperIndex.push_back(0x00); }},
        {"index run past the size", [](SmallTables& t) { t.lowerIndex = {0xC2, 0x01}; }},
        {"long run header cut off", [](SmallTables& t) { t.lowerIndex = {0x01, 0x80}; }},
        {"run value cut off", [](SmallTables& t) { t.lowerIndex = {0x01, 0xC0}; }},
        {"deltas one entry short", [](SmallTables& t) { t.deltas.resize(t.deltas.size() - 4);
                                                        t.deltas.insert(t.deltas.end(), {0x81, 0x43, 0x00, 0x00}); }},
        {"deltas with a trailing byte", [](SmallTables& t) { t.deltas.push_back(0x00); }},
        {"delta value cut off", [](SmallTables& t) { t.deltas.pop_back(); }},
        {"fewer delta blocks than stored", [](SmallTables& t) { t.deltaBlockCount = 2; }},
        {"index of a missing delta block", [](SmallTables& t) { t.lowerIndex = {0x03, 0x00}; }},
        {"negative code-point count", [](SmallTables& t) { t.count = -1; }},
        {"negative delta-block count", [](SmallTables& t) { t.deltaBlockCount = -1; }},
    };
    for (const BrokenTables& c : cases) {
        SCOPED_TRACE(c.what);
        CCharacterTables tables;
        ASSERT_TRUE(SmallTables().loadInto(tables));
        SmallTables broken;
        c.spoil(broken);
        EXPECT_FALSE(broken.loadInto(tables));
        EXPECT_EQ(tables.getCount(), 0);
        EXPECT_EQ(tables.lower(0x41u), 0x41u);
        EXPECT_EQ(tables.upper(0x61u), 0x61u);
    }
}

} // namespace
} // namespace kivo
