/*
 * Checks the enumerations made by arrays, the empty enumeration and the two multi enumerations
 * that chain others. Elements come mostly from the fixture as objects named by letters, so a walk
 * can be compared as text such as "A,B,C", which drain builds from hasMore and next. An array's
 * enumeration follows later changes to the array and keeps its elements alive. A multi enumeration
 * accepts parts until one of its enumeration methods is called, then runs through them in turn.
 * The error cases compare message text, converted to UTF-8 first.
 */
#include "kivo/CArray.h"
#include "kivo/CConstMultiEnum.h"
#include "kivo/CEmptyEnum.h"
#include "kivo/CEndOfEnumError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/CMultiEnum.h"
#include "kivo/CountedObjectsFixture.h"
#include "kivo/CountedTestObject.h"
#include "kivo/NextString.h"
#include "kivo/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

std::string text(const String& s) {
    String utf8 = String::toUTF8(s);
    return std::string(static_cast<const char*>(utf8->getData()), utf8->getByteLength());
}

// Claims an element and fails to deliver it.
class CFailingEnum : public CObject, public virtual IEnum {
public:
    bool hasMore() override { return true; }
    int32_t getCount() override { return 1; }
    PC<IBase> next() override { return nextMutable(); }
    void reset() override {}
    P<IBase> nextMutable() override { throw CInvalidObjectStateError("broken part", this); }
};

class EnumTest : public CountedObjectsFixture {};

} // namespace

TEST_F(EnumTest, AReverseEnumerationYieldsFromTheLastElementAndKeepsItsCount) {
    P<IArray> array = arrayOf("ABC");
    P<IEnum> elements = array->createReverseEnum();
    // The count is that of the whole array, not of what remains, so it is still 3 after the drain.
    EXPECT_EQ(3, elements->getCount());
    EXPECT_EQ("C", nameOf(elements->nextMutable()));
    EXPECT_EQ("B,A", drain(elements));
    EXPECT_EQ(3, elements->getCount());
    EXPECT_EQ("C,B,A", drain(array->createReverseConstEnum()));
}

TEST_F(EnumTest, NextPastTheEndRaisesEndOfEnumAndStaysAtTheEnd) {
    P<IArray> array = createArray();
    // The mutable enumerations are converted to the const interface so that one loop covers both
    // directions and both kinds.
    for (P<IConstEnum> elements : {P<IConstEnum>(array->createEnum()), array->createConstEnum(),
                                   P<IConstEnum>(array->createReverseEnum()), array->createReverseConstEnum()}) {
        EXPECT_FALSE(elements->hasMore());
        EXPECT_EQ(0, elements->getCount());
        EXPECT_THROW(elements->next(), CEndOfEnumError);
        // A second call shows that the first failure did not move the position.
        EXPECT_THROW(elements->next(), CEndOfEnumError);
        EXPECT_FALSE(elements->hasMore());
    }
}

TEST_F(EnumTest, EndOfEnumNamesTheEnumerationInItsMessage) {
    P<CEmptyEnum> empty = CEmptyEnum::create();
    try {
        empty->next();
        FAIL();
    } catch (const CException& error) {
        EXPECT_EQ("Object error", text(error.getType()));
        EXPECT_EQ("The object is in an invalid state (object: kivo::CEmptyEnum object): "
                  "end of enumeration already reached.",
                  text(error.getMessage()));
    }
}

TEST(CEndOfEnumErrorTest, WithoutAnObjectTheDescriptionIsEmpty) {
    // With no object to name, the parentheses stay empty; code that catches
    // CInvalidObjectStateError still receives this error, as the cast below shows.
    CEndOfEnumError error;
    EXPECT_EQ("Object error", text(error.getType()));
    EXPECT_EQ("The object is in an invalid state (): end of enumeration already reached.", text(error.getMessage()));
    EXPECT_NE(nullptr, dynamic_cast<CInvalidObjectStateError*>(&error));
}

TEST_F(EnumTest, AForwardEnumerationSeesElementsAppendedAfterItEnded) {
    P<IArray> array = arrayOf("A");
    P<IEnum> elements = array->createEnum();
    EXPECT_EQ("A", drain(elements));
    EXPECT_FALSE(elements->hasMore());
    // The temporary array is gone after this line; the object lives on through the fixture's map
    // and the array it joins.
    array->add(arrayOf("B")->get(0));
    // The position is compared with the array's present count: 1 is now below 2, so the finished
    // enumeration resumes.
    EXPECT_TRUE(elements->hasMore());
    EXPECT_EQ("B", nameOf(elements->next().get()));
    EXPECT_EQ(2, elements->getCount());
}

TEST_F(EnumTest, ResetStartsAgainFromTheFirstElement) {
    P<IArray> array = arrayOf("ABC");
    P<IEnum> elements = array->createEnum();
    elements->next();
    elements->nextMutable();
    // Two elements are consumed first, one by each fetching method, since both advance the same
    // position.
    elements->reset();
    EXPECT_EQ("A", nameOf(elements->next().get()));
    P<IEnum> backwards = array->createReverseEnum();
    backwards->next();
    backwards->reset();
    EXPECT_EQ("C,B,A", drain(backwards));
}

TEST_F(EnumTest, AnEnumerationKeepsTheElementsAliveAfterTheArrayIsGone) {
    P<IArray> array = createArray();
    // Made with counted rather than arrayOf, because the fixture's map would keep the objects
    // alive whatever the enumeration did.
    array->add(counted("A", &log));
    array->add(counted("B", &log));
    P<IConstEnum> elements = array->createConstEnum();
    array = nullptr;
    EXPECT_TRUE(log.empty());
    EXPECT_EQ("A,B", drain(elements));
    // The enumeration held the last references. Their release order is not fixed, so the log is
    // compared sorted.
    elements = nullptr;
    EXPECT_EQ("A,B", sortedJoin(log));
}

TEST_F(EnumTest, ABackwardEnumerationWhoseIndexFellBeyondTheCountEnds) {
    P<IArray> array = arrayOf("ABC");
    P<IEnum> elements = array->createReverseEnum();
    // The unread enumeration stands at index 2, which the shrunken array no longer has; it ends
    // there and does not fall back to element 0.
    array->setCount(1);
    EXPECT_FALSE(elements->hasMore());
    EXPECT_THROW(elements->next(), CEndOfEnumError);
}

TEST_F(EnumTest, EmptyEnumHasNoElementsAlsoAfterReset) {
    P<CEmptyEnum> empty = CEmptyEnum::create();
    EXPECT_FALSE(empty->hasMore());
    EXPECT_EQ(0, empty->getCount());
    empty->reset();
    EXPECT_FALSE(empty->hasMore());
    EXPECT_THROW(empty->next(), CEndOfEnumError);
    EXPECT_THROW(empty->nextMutable(), CEndOfEnumError);
}

TEST_F(EnumTest, AMultiEnumWalksItsPartsInOrderAndSkipsEmptyOnes) {
    P<CMultiEnum> multi = make<CMultiEnum>();
    // The array is a temporary, so the enumeration itself must keep it alive until it is walked.
    multi->addEnum(createArray()->createEnum());
    multi->addEnum(arrayOf("A")->createEnum());
    multi->addEnum(CEmptyEnum::create());
    multi->addEnum(arrayOf("BC")->createEnum());
    // The parts add up to 0 + 1 + 0 + 2, and empty ones do not surface as an end in between.
    EXPECT_EQ(3, multi->getCount());
    EXPECT_EQ("A", nameOf(multi->nextMutable()));
    EXPECT_EQ("B,C", drain(multi));
    EXPECT_EQ(3, multi->getCount());
    EXPECT_THROW(multi->next(), CEndOfEnumError);
    EXPECT_THROW(multi->nextMutable(), CEndOfEnumError);
}

TEST_F(EnumTest, AConstMultiEnumWalksItsPartsInOrder) {
    P<CConstMultiEnum> multi = make<CConstMultiEnum>();
    multi->addEnum(arrayOf("AB")->createConstEnum());
    multi->addEnum(CEmptyEnum::create());
    multi->addEnum(arrayOf("C")->createReverseConstEnum());
    EXPECT_EQ(3, multi->getCount());
    EXPECT_EQ("A,B,C", drain(multi));
    EXPECT_THROW(multi->next(), CEndOfEnumError);
}

TEST_F(EnumTest, OneUncountedPartMakesTheMultiEnumUncounted) {
    P<CMultiEnum> multi = make<CMultiEnum>();
    multi->addEnum(arrayOf("A")->createEnum());
    multi->addEnum(withCount(arrayOf("B")->createEnum(), -1));
    multi->addEnum(arrayOf("CD")->createEnum());
    // An unknown part count must not enter the sum, where 1 - 1 + 2 would pass for 2. Walking
    // relies on hasMore and still reaches all four elements.
    EXPECT_EQ(-1, multi->getCount());
    EXPECT_EQ("A,B,C,D", drain(multi));

    P<CConstMultiEnum> constMulti = make<CConstMultiEnum>();
    constMulti->addEnum(withCount(arrayOf("B")->createEnum(), -1));
    constMulti->addEnum(arrayOf("CD")->createConstEnum());
    EXPECT_EQ(-1, constMulti->getCount());
}

TEST_F(EnumTest, AddingAPartAfterTheFirstCallIsRefused) {
    P<CMultiEnum> multi = make<CMultiEnum>();
    // Even on an empty multi enumeration this call closes the list of parts; reset does the same
    // below.
    multi->getCount();
    try {
        multi->addEnum(arrayOf("A")->createEnum());
        FAIL();
    } catch (const CInvalidObjectStateError& error) {
        // The search begins at the closing parenthesis, which leaves out how the object is
        // described.
        EXPECT_NE(std::string::npos,
                  text(error.getMessage())
                      .find("): No more sub enums can be added to a multi enum after one of its IEnum methods "
                            "has been called.."));
    }
    EXPECT_FALSE(multi->hasMore());

    P<CConstMultiEnum> constMulti = make<CConstMultiEnum>();
    constMulti->reset();
    try {
        constMulti->addEnum(arrayOf("A")->createConstEnum());
        FAIL();
    } catch (const CInvalidObjectStateError& error) {
        EXPECT_NE(std::string::npos,
                  text(error.getMessage())
                      .find("): No more sub enums can be added to a multi enum after one of its IConstEnum "
                            "methods has been called.."));
    }
}

TEST_F(EnumTest, ANullPartIsRefusedNamingTheMultiEnumThatGotIt) {
    P<CMultiEnum> multi = make<CMultiEnum>();
    P<CConstMultiEnum> constMulti = make<CConstMultiEnum>();
    struct Case {
        std::function<void()> add;
        const char* method;
        const char* object;
    };
    const Case cases[] = {
        {[&] { multi->addEnum(nullptr); }, "'CMultiEnum::addEnum'", "object: kivo::CMultiEnum"},
        {[&] { constMulti->addEnum(nullptr); }, "'CConstMultiEnum::addEnum'", "object: kivo::CConstMultiEnum"},
    };
    for (const Case& c : cases) {
        try {
            c.add();
            // Unlike FAIL this does not leave the test, so the second case still runs.
            ADD_FAILURE() << c.method;
        } catch (const CInvalidArgError& error) {
            std::string message = text(error.getMessage());
            EXPECT_NE(std::string::npos, message.find(c.method)) << message;
            EXPECT_NE(std::string::npos, message.find(c.object)) << message;
            EXPECT_NE(std::string::npos, message.find("no sub enumeration")) << message;
        }
    }
    // Asked after the adds, because getCount closes the list of parts; 0 shows that no null was
    // stored.
    EXPECT_EQ(0, multi->getCount());
    EXPECT_EQ(0, constMulti->getCount());
}

TEST_F(EnumTest, ResettingAMultiEnumDoesNotResetItsParts) {
    P<IArray> array = arrayOf("ABC");
    P<IEnum> part = array->createEnum();
    P<CMultiEnum> multi = make<CMultiEnum>();
    multi->addEnum(part);
    multi->addEnum(arrayOf("D")->createEnum());
    multi->next();
    // Reset returns to the first part but leaves that part where it stood, after A, so the walk
    // goes on with B.
    multi->reset();
    EXPECT_EQ("B,C,D", drain(multi));
    multi->reset();
    EXPECT_FALSE(multi->hasMore());
}

TEST_F(EnumTest, ErrorsOfAPartPassThroughTheMultiEnum) {
    P<CMultiEnum> multi = make<CMultiEnum>();
    multi->addEnum(make<CFailingEnum>());
    EXPECT_TRUE(multi->hasMore());
    try {
        // The part's own error must arrive with its type and text, not turned into an end of
        // enumeration.
        multi->nextMutable();
        FAIL();
    } catch (const CInvalidObjectStateError& error) {
        EXPECT_NE(std::string::npos, text(error.getMessage()).find("broken part"));
    }
}

TEST_F(EnumTest, NextStringGivesStringsAndNullForOtherElements) {
    P<IArray> array = createArray();
    String name("name");
    array->add(name.get());
    array->add(arrayOf("A")->get(0));
    P<IEnum> elements = array->createEnum();
    P<IString> first = nextString(elements);
    ASSERT_NE(nullptr, first.get());
    EXPECT_TRUE(first->equals(*name, 0, -1));
    // The counted object is no string: it gives null yet is consumed, so the third call is past
    // the end.
    EXPECT_EQ(nullptr, nextString(elements).get());
    EXPECT_THROW(nextString(elements), CEndOfEnumError);
    P<IConstEnum> constElements = array->createConstEnum();
    EXPECT_NE(nullptr, nextString(constElements).get());
}
