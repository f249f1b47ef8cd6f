/*
 * Exercises the array made by createArray: inserting, moving, removing, searching, enumerating and
 * sorting. Objects are named by single letters and describe turns an array into text such as
 * "A,null,B", so a test states its start and its result as short strings. Where ownership matters,
 * the elements are held by the array alone and a shared log records their destruction. Larger
 * groups of cases are tables of lambdas or values run by parameterized tests.
 */
#include "kivo/CArray.h"

#include "kivo/CCastError.h"
#include "kivo/CEndOfEnumError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CountedObjectsFixture.h"
#include "kivo/CountedTestObject.h"
#include "kivo/IString.h"
#include "kivo/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

class CArrayTest : public CountedObjectsFixture {
protected:
    // An array whose elements are held by nobody else.
    P<IArray> ownedArrayOf(const std::string& letters) {
        P<IArray> array = createArray();
        for (char letter : letters)
            array->add(counted(std::string(1, letter), &log));
        return array;
    }
};

} // namespace

TEST_F(CArrayTest, InsertAtMinusOneOnAnEmptyArrayAppends) {
    P<IArray> array = createArray();
    // The index -1 stands for the end. The second call shows it, since inserting B at index 0
    // would give "B,A".
    array->insert(-1, object('A'));
    array->insert(-1, object('B'));
    EXPECT_EQ("A,B", describe(array));
}

TEST_F(CArrayTest, InsertBeforeAnAbsentObjectAppends) {
    P<IArray> array = arrayOf("AB");
    // X is not in the array, so C goes to the end. B is present, so D lands directly before it.
    array->insertBefore(object('X'), object('C'));
    array->insertBefore(object('B'), object('D'));
    EXPECT_EQ("A,D,B,C", describe(array));
}

namespace {

struct InsertAllCase {
    // Also used as the suffix of the test's name, so it has to be unique and made of letters and
    // digits.
    std::string name;
    std::function<void(IArray* target, P<IArray> source)> insert;
    std::string expected;
};

// GoogleTest finds this function through the argument's namespace and prints the name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const InsertAllCase& c, std::ostream* os) {
    *os << c.name;
}

class CArrayInsertAllTest : public CArrayTest, public ::testing::WithParamInterface<InsertAllCase> {};

} // namespace

TEST_P(CArrayInsertAllTest, InsertsInOrderBeforeTheIndex) {
    P<IArray> array = arrayOf("ABC");
    GetParam().insert(array, arrayOf("XY"));
    EXPECT_EQ(GetParam().expected, describe(array));
}

// The same insertion is fed from an array, from an enumeration that knows its count and from one
// that reports -1 for it, because the array cannot reserve the slots beforehand in the last case.
// Temporary enumerations passed through get() live until the end of the full call, which is long
// enough for the insertion.
INSTANTIATE_TEST_SUITE_P(
    Sources, CArrayInsertAllTest,
    ::testing::Values(
        InsertAllCase{"Array", [](IArray* a, P<IArray> s) { a->insertAll(1, s.get()); }, "A,X,Y,B,C"},
        InsertAllCase{"CountedEnum", [](IArray* a, P<IArray> s) { a->insertAll(1, s->createEnum().get()); },
                      "A,X,Y,B,C"},
        InsertAllCase{"UncountedEnum",
                      [](IArray* a, P<IArray> s) { a->insertAll(1, withCount(s->createEnum(), -1).get()); },
                      "A,X,Y,B,C"},
        InsertAllCase{"ArrayAtMinusOne", [](IArray* a, P<IArray> s) { a->insertAll(-1, s.get()); },
                      "A,B,C,X,Y"},
        InsertAllCase{"UncountedEnumAtMinusOne",
                      [](IArray* a, P<IArray> s) { a->insertAll(-1, withCount(s->createEnum(), -1).get()); },
                      "A,B,C,X,Y"},
        InsertAllCase{"BeforePresentWithArray",
                      [](IArray* a, P<IArray> s) { a->insertAllBefore(a->get(2), s.get()); }, "A,B,X,Y,C"},
        InsertAllCase{"BeforeAbsentWithEnum",
                      [](IArray* a, P<IArray> s) { a->insertAllBefore(s->get(0), s->createEnum().get()); },
                      "A,B,C,X,Y"},
        InsertAllCase{"AddAllArray", [](IArray* a, P<IArray> s) { a->addAll(s.get()); }, "A,B,C,X,Y"},
        InsertAllCase{"AddAllEnum", [](IArray* a, P<IArray> s) { a->addAll(s->createEnum().get()); },
                      "A,B,C,X,Y"}),
    [](const ::testing::TestParamInfo<InsertAllCase>& info) { return info.param.name; });

TEST_F(CArrayTest, AddAllOfAnUncountedEnumTakesTheRemainingElementsInOrder) {
    P<IArray> source = arrayOf("WXYZ");
    P<IEnum> elements = withCount(source->createEnum(), -1);
    // Takes W out of the enumeration, so addAll starts at X: it continues from the current
    // position and does not rewind.
    elements->next();
    P<IArray> array = arrayOf("A");
    array->addAll(elements);
    EXPECT_EQ("A,X,Y,Z", describe(array));
}

TEST_F(CArrayTest, InsertingAnArrayIntoItselfCopiesItsOriginalElements) {
    P<IArray> array = arrayOf("ABC");
    // Source and target are the same array. The three original elements go in at index 1, between
    // A and B, which gives A + A,B,C + B,C. Reading the source while it grows would pick up
    // elements just inserted.
    array->insertAll(1, array.get());
    EXPECT_EQ("A,A,B,C,B,C", describe(array));
    array->addAll(array.get());
    EXPECT_EQ("A,A,B,C,B,C,A,A,B,C,B,C", describe(array));
}

TEST_F(CArrayTest, AnEnumerationEndingBeforeItsCountKeepsTheAnnouncedSlots) {
    P<IArray> appended = arrayOf("AB");
    // The enumeration announces 3 elements and delivers 1. The slots were added according to the
    // announcement, so X fills the first, the other two stay null, and the array keeps its new
    // count of 5 after the error.
    EXPECT_THROW(appended->addAll(withCount(arrayOf("X")->createEnum(), 3).get()), CEndOfEnumError);
    EXPECT_EQ("A,B,X,null,null", describe(appended));

    P<IArray> inserted = arrayOf("ABC");
    // Two slots are opened at index 1, which leaves A,B,C,B,C for a moment. X replaces the first
    // B, then the enumeration ends.
    EXPECT_THROW(inserted->insertAll(1, withCount(arrayOf("X")->createEnum(), 2).get()), CEndOfEnumError);
    // The slot not filled still holds the element that stood there before B and C moved up.
    EXPECT_EQ("A,X,C,B,C", describe(inserted));
}

namespace {

struct PlaceCase {
    std::string before;
    int32_t index;
    char letter;
    std::string after;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << "place(" << c.index << ", " << c.letter << ") on " << c.before;
}

class CArrayPlaceTest : public CArrayTest, public ::testing::WithParamInterface<PlaceCase> {};

} // namespace

TEST_P(CArrayPlaceTest, MovesAPresentObjectOrInsertsAnAbsentOne) {
    P<IArray> array = arrayOf(GetParam().before);
    array->place(GetParam().index, object(GetParam().letter));
    EXPECT_EQ(GetParam().after, describe(array));
}

// The index refers to the array before the move. Placing A at 2 in "ABC" puts it before C, giving
// "B,A,C", and not at position 2 of the result. An index of -1 or of the count means the end. With
// "ABA" the first A is the one that moves.
INSTANTIATE_TEST_SUITE_P(Cases, CArrayPlaceTest,
                         ::testing::Values(PlaceCase{"ABC", 0, 'C', "C,A,B"}, PlaceCase{"ABC", 2, 'A', "B,A,C"},
                                           PlaceCase{"ABC", -1, 'A', "B,C,A"}, PlaceCase{"AB", 1, 'D', "A,D,B"},
                                           PlaceCase{"AB", -1, 'D', "A,B,D"}, PlaceCase{"ABA", 3, 'A', "B,A,A"}));

namespace {

struct MoveElementCase {
    int32_t to, from;
    std::string after;
};

void PrintTo(const MoveElementCase& c, std::ostream* os) {
    *os << "moveElement(" << c.to << ", " << c.from << ")";
}

class CArrayMoveElementTest : public CArrayTest, public ::testing::WithParamInterface<MoveElementCase> {};

} // namespace

TEST_P(CArrayMoveElementTest, PutsTheElementBeforeTheOneAtTo) {
    P<IArray> array = arrayOf("ABC");
    array->moveElement(GetParam().to, GetParam().from);
    EXPECT_EQ(GetParam().after, describe(array));
}

// Both indexes count positions before the move. For to 2 and from 0, A goes before C; to 3, the
// count, means the end. Moving an element before itself or before its direct successor, as with 1,
// 1 and 2, 1, changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, CArrayMoveElementTest,
                         ::testing::Values(MoveElementCase{2, 0, "B,A,C"}, MoveElementCase{3, 0, "B,C,A"},
                                           MoveElementCase{0, 2, "C,A,B"}, MoveElementCase{2, 1, "A,B,C"},
                                           MoveElementCase{1, 1, "A,B,C"}));

TEST_F(CArrayTest, MoveElementLeavesNoCopyBeyondTheCount) {
    P<IArray> array = arrayOf("ABC");
    array->moveElement(0, 2);
    // Growing the count uncovers the slot behind the last element. It has to be null and not a
    // leftover of the shifting.
    array->setCount(4);
    EXPECT_EQ("C,A,B,null", describe(array));
}

TEST_F(CArrayTest, MovedElementsAreReleasedWithTheArray) {
    P<IArray> array = ownedArrayOf("ABC");
    // A goes to the end, giving "B,C,A". The place call below then finds it at index 2 and brings
    // it back to the front.
    array->moveElement(3, 0);
    array->place(0, array->get(2));
    EXPECT_EQ("A,B,C", describe(array));
    array = nullptr;
    // Three entries mean that each element was destroyed once: the moves neither lost a reference
    // nor left an extra one behind.
    EXPECT_EQ(3u, log.size());
}

TEST_F(CArrayTest, RemoveTakesOnlyTheFirstOccurrence) {
    P<IArray> array = arrayOf("ABA");
    EXPECT_FALSE(array->remove(object('X')));
    EXPECT_TRUE(array->remove(object('A')));
    EXPECT_EQ("B,A", describe(array));
}

TEST_F(CArrayTest, RemoveAllOfAnArrayRemovesOneOccurrenceOfEachElement) {
    P<IArray> array = arrayOf("ABACB");
    // Each source element takes out its first match: A leaves B,A,C,B, the absent X is passed over
    // without an error, and B leaves A,C,B.
    array->removeAll(arrayOf("AXB").get());
    EXPECT_EQ("A,C,B", describe(array));
}

TEST_F(CArrayTest, RemoveAllOfAnEnumRemovesOneOccurrenceOfEachRemainingElement) {
    P<IArray> array = arrayOf("ABACB");
    P<IEnum> elements = arrayOf("CAA")->createEnum();
    // Passes over C, so the two remaining As remove both As of the array while its C stays.
    elements->next();
    array->removeAll(elements);
    EXPECT_EQ("B,C,B", describe(array));
}

TEST_F(CArrayTest, RemoveAllOfItselfEmptiesTheArray) {
    P<IArray> array = arrayOf("ABAC");
    // The array is its own source and shrinks during the removal. Stepping through it naively
    // would skip elements, so the result has to be checked for emptiness.
    array->removeAll(array.get());
    EXPECT_EQ("", describe(array));
}

TEST_F(CArrayTest, SetCountAddsNullsAndReleasesWhatItDrops) {
    P<IArray> array = createArray();
    array->setCount(5);
    EXPECT_EQ("null,null,null,null,null", describe(array));
    for (int32_t i = 0; i < 5; ++i)
        array->set(i, counted(std::string(1, char('A' + i)), &log));
    array->setCount(1);
    // The dropped elements are released in ascending index order.
    EXPECT_EQ("B,C,D,E", join(log));
    EXPECT_EQ("A", describe(array));
}

TEST_F(CArrayTest, ReplacingRemovingAndClearingReleaseTheElements) {
    P<IArray> array = ownedArrayOf("ABCD");
    // Overwriting a slot releases its former element at once, although the slot itself remains
    // until removeAt below.
    array->set(0, nullptr);
    EXPECT_EQ("A", join(log));
    array->removeAt(0);
    // B is now at index 0. The argument is borrowed from the very slot being removed, and the
    // array held its last reference.
    array->remove(array->get(0));
    EXPECT_EQ("A,B", join(log));
    array->clear();
    EXPECT_EQ("A,B,C,D", join(log));
    EXPECT_TRUE(array->isEmpty());
}

TEST_F(CArrayTest, GetAndAtBorrowTheElement) {
    P<IArray> array = ownedArrayOf("A");
    array->add(nullptr);
    IBase* element = array->get(0);
    EXPECT_EQ(element, array->at(0));
    EXPECT_EQ(nullptr, array->get(1));
    array = nullptr;
    // A is destroyed with the array although element still points to it: get and at add no
    // reference. The pointer must not be used from here on.
    EXPECT_EQ("A", join(log));
}

TEST_F(CArrayTest, IndexOfSearchesFromTheFirstIndex) {
    P<IArray> array = arrayOf("ABAB");
    EXPECT_EQ(1, array->indexOf(object('B')));
    EXPECT_EQ(2, array->indexOf(1, object('A')));
    // A start equal to the count finds nothing and raises no error, while a negative start, as in
    // the next line, searches from index 0.
    EXPECT_EQ(-1, array->indexOf(4, object('A')));
    EXPECT_EQ(0, array->indexOf(-3, object('A')));
    EXPECT_EQ(-1, array->indexOf(object('X')));
    EXPECT_TRUE(array->contains(object('B')));
    EXPECT_FALSE(array->contains(object('X')));
    EXPECT_EQ(4, array->size());
}

TEST_F(CArrayTest, TrimToSizeKeepsTheElementsAndTheEnumeratorsWorking) {
    P<IArray> array = arrayOf("ABCDEFGHIJKL");
    P<IConstEnum> elements = array->createConstEnum();
    elements->next();
    // The enumerator was made for 12 elements and has delivered A. After the cut it goes on with B
    // and stops at the new count of 3, so it depends neither on the old count nor on the old
    // storage.
    array->setCount(3);
    array->trimToSize();
    EXPECT_EQ("B,C", drain(elements));
    // The storage was just trimmed to three elements, so this add has to enlarge it again.
    array->add(object('Z'));
    EXPECT_EQ("A,B,C,Z", describe(array));
}

namespace {

struct BadIndexCase {
    std::string name;
    std::function<void(IArray*)> call;
};

void PrintTo(const BadIndexCase& c, std::ostream* os) {
    *os << c.name;
}

class CArrayBadIndexTest : public CArrayTest, public ::testing::WithParamInterface<BadIndexCase> {};

} // namespace

TEST_P(CArrayBadIndexTest, RaisesAnInvalidArgumentAndChangesNothing) {
    P<IArray> array = arrayOf("ABC");
    EXPECT_THROW(GetParam().call(array), CInvalidArgError);
    EXPECT_EQ("A,B,C", describe(array));
}

// The limits differ by operation. With three elements, 3 is already out of range for get, set and
// removeAt, but insert, place and the target of moveElement accept it as the end, so those cases
// use 4 or 5. InsertAll uses -2 because -1 is valid there.
INSTANTIATE_TEST_SUITE_P(
    Operations, CArrayBadIndexTest,
    ::testing::Values(BadIndexCase{"GetPastTheEnd", [](IArray* a) { a->get(3); }},
                      BadIndexCase{"AtBelowZero", [](IArray* a) { a->at(-1); }},
                      BadIndexCase{"Set", [](IArray* a) { a->set(3, nullptr); }},
                      BadIndexCase{"RemoveAt", [](IArray* a) { a->removeAt(3); }},
                      BadIndexCase{"Insert", [](IArray* a) { a->insert(4, nullptr); }},
                      BadIndexCase{"InsertAll", [](IArray* a) { a->insertAll(-2, a); }},
                      BadIndexCase{"MoveElementFrom", [](IArray* a) { a->moveElement(0, 3); }},
                      BadIndexCase{"MoveElementTo", [](IArray* a) { a->moveElement(4, 0); }},
                      BadIndexCase{"Place", [](IArray* a) { a->place(5, a->get(0)); }},
                      BadIndexCase{"SetCount", [](IArray* a) { a->setCount(-1); }}),
    [](const ::testing::TestParamInfo<BadIndexCase>& info) { return info.param.name; });

TEST_F(CArrayTest, ABadIndexNamesTheMethodAndTheArray) {
    P<IArray> array = arrayOf("A");
    try {
        array->get(1);
        // Reached when get returns without raising, so a missing error does not pass unnoticed.
        FAIL();
    } catch (const CInvalidArgError& error) {
        EXPECT_EQ("An invalid argument was passed to method 'CArray::get' of 'object: kivo::CArray object': "
                  "index or count out of range",
                  std::string(error.what()));
    }
}

namespace {

struct SortCase {
    std::string name;
    std::string before;  // letters, '0' for null
    bool ascending;
    std::string after;
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class CArraySortTest : public CArrayTest, public ::testing::WithParamInterface<SortCase> {
protected:
    // Runs before the test body, so arrayOf builds its arrays from objects with these keys. Equal
    // keys under different letters make the order among equals visible.
    void SetUp() override {
        // Keys: A and B 1, C and D 2, E 3.
        const std::map<char, int> keys{{'A', 1}, {'B', 1}, {'C', 2}, {'D', 2}, {'E', 3}};
        for (const auto& key : keys)
            objects[key.first] = counted(std::string(1, key.first), &log, key.second);
    }
};

} // namespace

TEST_P(CArraySortTest, OrdersThroughComparableWithFixedTieBreaks) {
    P<IArray> array = arrayOf(GetParam().before);
    array->sort(GetParam().ascending);
    EXPECT_EQ(GetParam().after, describe(array));
}

// Equal elements end in a fixed order that is not the order of entry: in "CADB" C stands before D,
// but the result has D before C. "ABA", where all keys are equal, becomes "B,A,A". Another sorting
// algorithm could be correct by key and still fail here.
INSTANTIATE_TEST_SUITE_P(
    Cases, CArraySortTest,
    ::testing::Values(SortCase{"NullsFirstAscending", "0E0A", true, "null,null,A,E"},
                      SortCase{"NullsLastDescending", "0E0A", false, "E,A,null,null"},
                      SortCase{"EqualKeysAscending", "CADB", true, "A,B,D,C"},
                      SortCase{"AllEqual", "ABA", true, "B,A,A"},
                      SortCase{"Descending", "ACEB", false, "E,C,B,A"},
                      SortCase{"Single", "E", true, "E"}, SortCase{"Empty", "", true, ""}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST_F(CArrayTest, SortingAnUncomparableFirstOperandRaisesACastErrorAndKeepsEveryElement) {
    P<IArray> array = createArray();
    // This object cannot be compared and stands first, so it is the one asked to compare itself
    // with S. The log must show two destructions later: the failed sort may neither lose an
    // element nor hold one twice.
    array->add(make<CUncomparableObject>(&log));
    array->add(counted("S", &log, 1));
    EXPECT_THROW(array->sort(true), CCastError);
    EXPECT_EQ(2, array->getCount());
    array = nullptr;
    EXPECT_EQ(2u, log.size());
}

TEST_F(CArrayTest, SortsStringsWithNullsFirstAscendingAndLastDescending) {
    String apple("apple"), pear(L"pear");
    P<IArray> array = createArray();
    // The list needs one common element type, hence the casts of null and of the string pointers
    // to IBase. The checks below compare addresses, so they prove that the same objects were moved
    // and not copied.
    for (IBase* element : {static_cast<IBase*>(nullptr), static_cast<IBase*>(pear.get()),
                           static_cast<IBase*>(nullptr), static_cast<IBase*>(apple.get())})
        array->add(element);
    array->sort(true);
    EXPECT_EQ(nullptr, array->get(0));
    EXPECT_EQ(nullptr, array->get(1));
    EXPECT_EQ(static_cast<IBase*>(apple.get()), array->get(2));
    EXPECT_EQ(static_cast<IBase*>(pear.get()), array->get(3));
    array->sort(false);
    EXPECT_EQ(static_cast<IBase*>(pear.get()), array->get(0));
    EXPECT_EQ(static_cast<IBase*>(apple.get()), array->get(1));
    EXPECT_EQ(nullptr, array->get(2));
    EXPECT_EQ(nullptr, array->get(3));
}

TEST_F(CArrayTest, AStringAsFirstOperandOrdersAnUncomparableObjectItself) {
    String text("text");
    P<IBase> foreign = make<CUncomparableObject>(nullptr);
    P<IArray> array = createArray();
    array->add(text.get());
    array->add(foreign);
    array->sort(true);
    // The expected order comes from the string's own answer about the foreign object. The test
    // thus requires that sort follows that answer without a cast error, but does not fix which of
    // the two comes first.
    bool stringFirst = text->compare(foreign.get()) < 0;
    EXPECT_EQ(stringFirst ? static_cast<IBase*>(text.get()) : foreign.get(), array->get(0));
    EXPECT_EQ(2, array->getCount());
}

TEST_F(CArrayTest, SortWithAComparatorPassesEntriesAndContext) {
    P<IArray> array = arrayOf("BCA");
    std::string order = "CAB";
    array->sort(
        [](const P<IBase>* a, const P<IBase>* b, void* context) -> int32_t {
            // The context carries the wanted order. The rank is the letter's position in "CAB": C
            // is 0, A is 1 and B is 2, so comparing B with C gives 2 and puts B behind.
            const std::string& rank = *static_cast<std::string*>(context);
            return int32_t(rank.find(nameOf(a->get()))) - int32_t(rank.find(nameOf(b->get())));
        },
        &order);
    EXPECT_EQ("C,A,B", describe(array));
}

TEST_F(CArrayTest, AComparatorThatThrowsLeavesEveryElementHeldOnce) {
    P<IArray> array = ownedArrayOf("ABCDE");
    // The exception leaves on the first comparison and passes through sort unchanged. An element
    // held in a temporary place at that moment would show up as a wrong number of destructions
    // below.
    EXPECT_THROW(array->sort([](const P<IBase>*, const P<IBase>*, void*) -> int32_t { throw 7; }, nullptr), int);
    EXPECT_EQ(5, array->getCount());
    array = nullptr;
    EXPECT_EQ(5u, log.size());
}
