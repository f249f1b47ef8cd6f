/*
 * Exercises a bucket that keeps object references in partitions addressed by name, where the null
 * name stands for all partitions together. Each test starts on the fixture's empty bucket, fills
 * it with add or addAll and reads it back through enumerations, counts and membership queries.
 * Single letters serve as the objects, so an enumeration drained to text shows content and order
 * at once. The last test uses objects that write to a log, to show when the bucket lets go of
 * them.
 */
#include "kivo/CPartitionedBucket.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CountedObjectsFixture.h"
#include "kivo/IConstEnum.h"
#include "kivo/IEnum.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kivo;
using namespace kivo::test;

namespace {

// A String built from a null pointer is the null name. It differs from String(""), which names an
// ordinary partition.
const String kAll = String(nullptr);

class CPartitionedBucketTest : public CountedObjectsFixture {
protected:
    // The names an enumeration yields, sorted: across partitions the order
    // is the value list's, which nothing fixes.
    static std::string sortedDrain(IConstEnum* elements) {
        // drain separates the names with commas. They are dropped before sorting so that only
        // letters are compared: "b,a,a" becomes "baa" and then "aab", with duplicates kept.
        std::string names = drain(elements);
        std::string letters;
        for (char c : names)
            if (c != ',')
                letters += c;
        std::sort(letters.begin(), letters.end());
        return letters;
    }

    P<CPartitionedBucket> bucket = CPartitionedBucket::create();
};

} // namespace

TEST_F(CPartitionedBucketTest, NamesPartitionsWithoutRegardToCase) {
    bucket->add(String("Audio"), object('a'));
    EXPECT_TRUE(bucket->contains(String("audio"), object('a')));
    EXPECT_EQ(1, bucket->getCount(String("AUDIO")));
    EXPECT_EQ("a", drain(bucket->getEnum(String("aUdIo")).get()));
}

TEST_F(CPartitionedBucketTest, KeepsTheOrderOfAddingInsideAPartition) {
    bucket->add(String("x"), object('b'));
    bucket->add(String("x"), object('a'));
    bucket->add(String("x"), object('b'));
    // addAll appends behind the three entries already there, and the second b stays as an entry of
    // its own.
    bucket->addAll(String("x"), arrayOf("cd")->createEnum().get());
    EXPECT_EQ("b,a,b,c,d", drain(bucket->getEnum(String("x")).get()));
    EXPECT_EQ("b,a,b,c,d", drain(bucket->getConstEnum(String("x")).get()));
}

TEST_F(CPartitionedBucketTest, NullNameReachesEveryPartition) {
    bucket->add(String("x"), object('a'));
    bucket->add(String("x"), object('a'));
    bucket->add(String("y"), object('b'));
    EXPECT_EQ(3, bucket->getCount(kAll));
    EXPECT_TRUE(bucket->contains(kAll, object('b')));
    EXPECT_EQ("aab", sortedDrain(bucket->getEnum(kAll).get()));
    EXPECT_EQ("aab", sortedDrain(bucket->getConstEnum(kAll).get()));

    // One entry of a from x.
    EXPECT_TRUE(bucket->remove(kAll, object('a')));
    // x goes from two entries to one and y, which has no a, keeps its b, so 3 becomes 2.
    EXPECT_EQ(2, bucket->getCount(kAll));
    EXPECT_EQ(1, bucket->getCount(String("x")));
}

TEST_F(CPartitionedBucketTest, RemovingWithTheNullNameRemovesFromEveryPartition) {
    bucket->add(String("x"), object('a'));
    bucket->add(String("y"), object('a'));
    bucket->add(String("y"), object('b'));
    // One call takes the a out of both x and y. It answers true when an entry was found, so
    // repeating it answers false.
    EXPECT_TRUE(bucket->remove(kAll, object('a')));
    EXPECT_FALSE(bucket->contains(kAll, object('a')));
    EXPECT_FALSE(bucket->remove(kAll, object('a')));
    EXPECT_FALSE(bucket->remove(String("z"), object('b')));

    bucket->add(String("x"), object('c'));
    bucket->add(String("y"), object('c'));
    bucket->removeAll(kAll, arrayOf("bc")->createEnum().get());
    EXPECT_TRUE(bucket->isEmpty(kAll));
}

TEST_F(CPartitionedBucketTest, UnknownPartitionGivesNeutralAnswers) {
    EXPECT_FALSE(bucket->getEnum(String("none"))->hasMore());
    EXPECT_FALSE(bucket->getConstEnum(String("none"))->hasMore());
    EXPECT_TRUE(bucket->isEmpty(String("none")));
    EXPECT_EQ(0, bucket->getCount(String("none")));
    EXPECT_FALSE(bucket->contains(String("none"), object('a')));
    EXPECT_TRUE(bucket->isEmpty(kAll));
    // Neither call may throw for a name that was never added; an escaping exception would fail the
    // test.
    bucket->trimToSize(String("none"));
    bucket->clear(String("none"));
}

TEST_F(CPartitionedBucketTest, EmptiedPartitionStaysUntilCleared) {
    bucket->add(String("x"), object('a'));
    bucket->remove(String("x"), object('a'));
    // With the null name isEmpty goes by entries: x has been used but holds nothing, so the answer
    // is true until y gets its b.
    EXPECT_TRUE(bucket->isEmpty(kAll));
    bucket->add(String("y"), object('b'));
    EXPECT_FALSE(bucket->isEmpty(kAll));
    EXPECT_EQ("b", drain(bucket->getEnum(kAll).get()));

    bucket->clear(kAll);
    EXPECT_EQ(0, bucket->getCount(kAll));
    bucket->add(String("x"), object('c'));
    EXPECT_EQ("c", drain(bucket->getEnum(kAll).get()));
    bucket->removePartition(String("X"));
    EXPECT_EQ(0, bucket->getCount(kAll));
}

TEST_F(CPartitionedBucketTest, EmptyNameIsAPartitionOfItsOwn) {
    bucket->add(String(""), object('a'));
    bucket->add(String("x"), object('b'));
    EXPECT_EQ("a", drain(bucket->getEnum(String("")).get()));
    EXPECT_EQ(2, bucket->getCount(kAll));
}

TEST_F(CPartitionedBucketTest, RefusesToAddUnderTheNullName) {
    // The null name means every partition, so it gives no single place to store into. The count of
    // 0 below shows that a refused call adds nothing.
    EXPECT_THROW(bucket->add(kAll, object('a')), CInvalidArgError);
    EXPECT_THROW(bucket->addAll(kAll, arrayOf("a")->createEnum().get()), CInvalidArgError);
    EXPECT_EQ(0, bucket->getCount(kAll));
}

TEST_F(CPartitionedBucketTest, DroppingPartitionsReleasesTheirObjects) {
    bucket->add(String("x"), counted("held", &log).get());
    bucket->add(String("y"), counted("other", &log).get());
    // The temporaries from counted are gone by now, so the bucket's reference is the last one and
    // clearing x must log "held" at once.
    bucket->clear(String("x"));
    EXPECT_EQ("held", join(log));
    bucket = nullptr;
    EXPECT_EQ("held,other", join(log));
}
