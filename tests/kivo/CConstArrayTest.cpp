/*
 * Runs the array of read-only elements through inserting, moving, removing, sorting, enumerating
 * and releasing. Arrays are built from strings with one letter per element, and results are
 * compared as the text describe() makes of them, so order, duplicates and nulls are all visible.
 */
#include "kivo/CConstArray.h"

#include "kivo/CArray.h"
#include "kivo/CEndOfEnumError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CountedObjectsFixture.h"
#include "kivo/CountedTestObject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

class CConstArrayTest : public CountedObjectsFixture {
protected:
    int keyOf(char letter) const override {
        static const std::map<char, int> keys{{'A', 1}, {'B', 2}, {'C', 3}};
        // Letters outside the table share the key 0.
        return keys.count(letter) ? keys.at(letter) : 0;
    }

    // '0' is a null element.
    P<IConstArray> constArrayOf(const std::string& letters) {
        P<IConstArray> array = createConstArray();
        for (char letter : letters)
            array->add(letter == '0' ? nullptr : object(letter));
        return array;
    }
};

} // namespace

TEST_F(CConstArrayTest, InsertsTheElementsOfEitherKindOfArrayAndOfEnumerations) {
    P<IConstArray> array = constArrayOf("AB");
    array->insertAll(1, constArrayOf("XY").get());
    EXPECT_EQ("A,X,Y,B", describe(array));
    // Index -1 means the end of the array.
    array->insertAll(-1, arrayOf("Z").get());
    EXPECT_EQ("A,X,Y,B,Z", describe(array));
    // The enumeration reports a count of -1, so the insertion has to go by the elements it yields,
    // not by the count.
    array->insertAllBefore(object('X'), withCount(arrayOf("CD")->createEnum(), -1).get());
    EXPECT_EQ("A,C,D,X,Y,B,Z", describe(array));
    array->addAll(constArrayOf("E")->createConstEnum().get());
    EXPECT_EQ("A,C,D,X,Y,B,Z,E", describe(array));
}

TEST_F(CConstArrayTest, InsertingItselfCopiesItsOriginalElements) {
    P<IConstArray> array = constArrayOf("AB");
    // A loop reading the array while it grows would meet the elements it had just inserted; the
    // two originals must be fixed first.
    array->insertAll(1, array.get());
    EXPECT_EQ("A,A,B,B", describe(array));
}

TEST_F(CConstArrayTest, PlaceMoveAndRemoveBehaveAsInTheMutableArray) {
    P<IConstArray> array = constArrayOf("ABC");
    // 'C' is already held, so it moves to the front and is not added twice.
    array->place(0, object('C'));
    EXPECT_EQ("C,A,B", describe(array));
    // The target index is counted before the element is taken out: moving index 0 to 3 puts it
    // last, at index 2.
    array->moveElement(3, 0);
    EXPECT_EQ("A,B,C", describe(array));
    EXPECT_TRUE(array->remove(object('B')));
    EXPECT_FALSE(array->remove(object('B')));
    // 'X' is not in the array and is passed over without an error.
    array->removeAll(constArrayOf("CX")->createConstEnum().get());
    EXPECT_EQ("A", describe(array));
    EXPECT_THROW(array->get(1), CInvalidArgError);
}

TEST_F(CConstArrayTest, SortsThroughComparableWithNullsFirst) {
    P<IConstArray> array = constArrayOf("C0AB0");
    array->sort(true);
    EXPECT_EQ("null,null,A,B,C", describe(array));
    // Descending order reverses the place of the nulls too.
    array->sort(false);
    EXPECT_EQ("C,B,A,null,null", describe(array));
}

TEST_F(CConstArrayTest, SortWithAComparatorReceivesReadOnlyEntries) {
    P<IConstArray> array = constArrayOf("ABC");
    array->sort([](const PC<IBase>* a, const PC<IBase>* b, void*) -> int32_t {
        // The operands are swapped, which gives descending names.
        return nameOf(b->get()).compare(nameOf(a->get()));
    }, nullptr);
    EXPECT_EQ("C,B,A", describe(array));
}

TEST_F(CConstArrayTest, TheEnumerationReadsTheLiveArrayForwards) {
    P<IConstArray> array = constArrayOf("AB");
    P<IConstEnum> elements = array->createConstEnum();
    EXPECT_EQ(2, elements->getCount());
    EXPECT_EQ("A,B", drain(elements));
    array->add(object('C'));
    // The enumeration goes on from its index 2, where the new element now stands.
    EXPECT_EQ("C", drain(elements));
    EXPECT_THROW(elements->next(), CEndOfEnumError);
    EXPECT_EQ("A,B,C", drain(enumerateArray(array)));
}

TEST_F(CConstArrayTest, ReleasesItsElementsWhenItIsDestroyed) {
    P<IConstArray> array = createConstArray();
    array->add(counted("A", &log));
    array->add(counted("B", &log));
    // The added entries hold no counted object, so the log still gets just two names.
    array->setCount(5);
    array = nullptr;
    EXPECT_EQ("A,B", sortedJoin(log));
}
