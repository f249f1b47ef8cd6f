/*
 * Checks a chained hash table keyed by strings: how its buckets grow, how keys are told apart, and
 * when values are released. A table starts without buckets and gets them on the first put, so
 * lookups and removals also have to work before that. Some tests go through the public interface,
 * others walk the node chains directly to check that the links and the stored hashes agree.
 */
#include "kivo/TSimpleHashTable.h"

#include "kivo/CountedTestObject.h"
#include "kivo/String.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

using Table = TSimpleHashTable<String, int>;

String key(int i) {
    return String::fromLatin1(("key" + std::to_string(i)).c_str(), -1);
}

struct BucketCase {
    int keys;
    int32_t buckets;
};

void PrintTo(const BucketCase& c, std::ostream* os) {
    *os << c.keys << " keys";
}

class TSimpleHashTableBucketTest : public ::testing::TestWithParam<BucketCase> {};

} // namespace

TEST_P(TSimpleHashTableBucketTest, RehashesAtTheLoadFactorByDoubling) {
    Table table;
    for (int i = 0; i < GetParam().keys; ++i)
        table.put(key(i), i);
    EXPECT_EQ(GetParam().keys, table.getCount());
    EXPECT_EQ(GetParam().buckets, table.getBucketCount());
    // Looking up all the keys again shows that each node was relinked under the new bucket count.
    for (int i = 0; i < GetParam().keys; ++i) {
        Table::Node* node = table.findNode(key(i));
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(i, node->value);
    }
}

// The cases lie on both sides of each limit. They fit a load factor of three quarters: 15 keys
// still fit 20 buckets, and the sixteenth doubles them to 40.
INSTANTIATE_TEST_SUITE_P(Sizes, TSimpleHashTableBucketTest,
                         ::testing::Values(BucketCase{0, 0}, BucketCase{1, 10}, BucketCase{7, 10},
                                           BucketCase{8, 20}, BucketCase{15, 20}, BucketCase{16, 40},
                                           BucketCase{32, 80}));

TEST(TSimpleHashTableTest, PuttingAPresentKeyReplacesItsValueAndKeepsTheCount) {
    Table table;
    table.put("name", 1);
    // The key is built a second time from wide characters, so it has to match by its text and not
    // by identity.
    table.put(String::fromWChar(L"name"), 2);
    EXPECT_EQ(1, table.getCount());
    EXPECT_EQ(2, table.findNode("name")->value);
}

TEST(TSimpleHashTableTest, FindNodeGivesTheHashAlsoForAnAbsentKey) {
    Table table;
    uint32_t hash = 0;
    EXPECT_EQ(nullptr, table.findNode("abc", &hash));
    EXPECT_EQ(6959u, hash);
    table.put("x", 1);
    // Reset so that the value left by the first call cannot pass for an answer of the second. The
    // first lookup ran on a table without buckets, this one on a table that has them.
    hash = 0;
    EXPECT_EQ(nullptr, table.findNode("abc", &hash));
    EXPECT_EQ(6959u, hash);
}

TEST(TSimpleHashTableTest, KeysWithEqualHashesButOtherTextsStayApart) {
    // "ay" and "ba" hash alike.
    ASSERT_EQ(String("ay")->hashCode(), String("ba")->hashCode());
    Table table;
    table.put("ay", 1);
    table.put("ba", 2);
    EXPECT_EQ(2, table.getCount());
    EXPECT_EQ(1, table.findNode("ay")->value);
    EXPECT_EQ(2, table.findNode("ba")->value);
    // Both keys share a bucket at every table size, so the removal has to compare texts and unlink
    // only its own node from the chain.
    EXPECT_TRUE(table.remove("ay"));
    EXPECT_EQ(nullptr, table.findNode("ay"));
    EXPECT_EQ(2, table.findNode("ba")->value);
}

TEST(TSimpleHashTableTest, RemoveAnswersWhetherTheKeyWasPresent) {
    Table table;
    EXPECT_FALSE(table.remove("a"));
    table.put("a", 1);
    EXPECT_FALSE(table.remove("b"));
    EXPECT_TRUE(table.remove("a"));
    EXPECT_EQ(0, table.getCount());
    EXPECT_FALSE(table.remove("a"));
}

TEST(TSimpleHashTableTest, TheBucketsHoldEveryNodeOnce) {
    Table table;
    for (int i = 0; i < 30; ++i)
        table.put(key(i), i);
    std::multiset<int> seen;
    for (int32_t b = 0; b < table.getBucketCount(); ++b) {
        for (Table::Node* node = table.getBucket(b); node; node = node->next) {
            EXPECT_EQ(uint32_t(node->key->hashCode()), node->hash);
            // The remainder is taken on unsigned values, as a negative one would not name a
            // bucket.
            EXPECT_EQ(node->hash % uint32_t(table.getBucketCount()), uint32_t(b));
            seen.insert(node->value);
        }
    }
    EXPECT_EQ(30u, seen.size());
    // With 30 nodes seen and 30 distinct values, no node was lost or linked twice while the table
    // grew.
    EXPECT_EQ(30u, std::set<int>(seen.begin(), seen.end()).size());
}

TEST(TSimpleHashTableTest, ReleasesCountedValuesWhenReplacedRemovedClearedOrDestroyed) {
    DestructionLog log;
    {
        TSimpleHashTable<String, P<IBase>> table;
        table.put("a", counted("A", &log));
        table.put("a", counted("A2", &log));
        EXPECT_EQ("A", join(log));
        table.put("b", counted("B", &log));
        table.remove("b");
        EXPECT_EQ("A,B", join(log));
        table.put("c", counted("C", &log));
        table.clear();
        // The first two entries are A and B from above. The order in which clear releases the rest
        // depends on their buckets, so they are compared as a set.
        std::multiset<std::string> cleared(log.begin() + 2, log.end());
        EXPECT_EQ((std::multiset<std::string>{"A2", "C"}), cleared);
        EXPECT_EQ(0, table.getBucketCount());
        EXPECT_EQ(0, table.getCount());
        // Clearing also dropped the buckets, so this put has to allocate them again. D then dies
        // with the table.
        table.put("d", counted("D", &log));
    }
    EXPECT_EQ("D", log.back());
    EXPECT_EQ(5u, log.size());
}
