/*
 * These tests pin down how a value list maps names to boxed, reference-counted objects. A name is
 * compared with or without regard to case, as chosen at construction, and the setters answer
 * whether the name was new. The typed getters read the stored object and either convert it or fall
 * back to the caller's default. Clones and arrays are checked for what they share and what they
 * copy, mostly through object identity and reference counts. The helper namesOf() walks a fresh
 * name enumeration wherever a test needs the exact spellings held.
 */
#include "kivo/CValueList.h"

#include "kivo/CArray.h"
#include "kivo/CBool.h"
#include "kivo/CCastError.h"
#include "kivo/CDouble.h"
#include "kivo/CEndOfEnumError.h"
#include "kivo/CFloat.h"
#include "kivo/CInt.h"
#include "kivo/CInt64.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"

#include "kivo/CTestURI.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

using kivo::CValueList;
using kivo::IBase;
using kivo::IValueList;
using kivo::P;
using kivo::String;
using kivo::make;
using kivo::test::wideText;

namespace {

// Collects into a multiset because the tests rely on no order of names, while a name listed twice
// must still show up as a difference.
std::multiset<std::wstring> namesOf(const IValueList& list) {
    std::multiset<std::wstring> names;
    P<kivo::IConstEnum> e = list.getNameEnum();
    while (e->hasMore())
        names.insert(wideText(String(kivo::cast<kivo::IString>(e->next()))));
    return names;
}

} // namespace

TEST(CValueListTest, CaseInsensitiveListKeepsTheFirstSpelling) {
    P<CValueList> list = make<CValueList>(false);
    EXPECT_FALSE(list->isCaseSensitive());
    EXPECT_TRUE(list->setInt(String("Width"), 1));
    // False means that the name was already there. The value is replaced all the same, so 2 is
    // read back, but the entry keeps the spelling "Width" from the first call.
    EXPECT_FALSE(list->setInt(String("WIDTH"), 2));
    EXPECT_EQ(2, list->getInt(String("width"), 0));
    EXPECT_EQ((std::multiset<std::wstring>{L"Width"}), namesOf(*list));
}

TEST(CValueListTest, CaseInsensitiveKeysFoldBeyondAscii) {
    P<CValueList> list = make<CValueList>(false);
    // The entry is stored with U+00C4 and looked up with U+00E4, so folding only A to Z would miss
    // it. Removal has to fold the same way as lookup.
    list->setInt(String(L"\u00c4RGER"), 1);
    EXPECT_TRUE(list->hasValue(String(L"\u00e4rger")));
    EXPECT_TRUE(list->removeValue(String(L"\u00e4RGER")));
    EXPECT_FALSE(list->hasValue(String(L"\u00c4RGER")));
}

TEST(CValueListTest, CaseSensitiveListKeepsNamesApart) {
    P<CValueList> list = make<CValueList>(true);
    EXPECT_TRUE(list->setInt(String("Width"), 1));
    EXPECT_TRUE(list->setInt(String("WIDTH"), 2));
    EXPECT_EQ(1, list->getInt(String("Width"), 0));
    // "width" matches neither "Width" nor "WIDTH", so the default 7 comes back rather than 1 or 2.
    EXPECT_EQ(7, list->getInt(String("width"), 7));
    EXPECT_EQ((std::multiset<std::wstring>{L"Width", L"WIDTH"}), namesOf(*list));
}

TEST(CValueListTest, NamesInOtherEncodingsFindTheSameEntry) {
    P<CValueList> list = make<CValueList>(true);
    // The name is set from a narrow literal, then looked up from wide and UTF-8 text. Lookup must
    // therefore go by characters and not by the bytes of one encoding.
    list->setInt(String("key"), 3);
    EXPECT_EQ(3, list->getInt(String(L"key"), 0));
    EXPECT_EQ(3, list->getInt(String::fromUTF8("key"), 0));
}

TEST(CValueListTest, NumericGettersConvertBetweenKinds) {
    P<CValueList> list = make<CValueList>(true);
    list->setDouble(String("d"), 2.9);
    list->setDouble(String("negative"), -2.9);
    // This is 4294967301, whose low 32 bits are 5. getInt() keeps just those bits, so a 64-bit
    // integer wraps where a double that is too large is clamped.
    list->setInt64(String("wide"), (1LL << 32) + 5);
    list->setInt(String("i"), -7);
    list->setFloat(String("f"), 1.5f);
    list->setDouble(String("huge"), 1e30);
    list->setDouble(String("nan"), std::nan(""));

    // Doubles are cut towards zero: 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(2, list->getInt(String("d"), 0));
    EXPECT_EQ(-2, list->getInt(String("negative"), 0));
    EXPECT_EQ(5, list->getInt(String("wide"), 0));
    EXPECT_EQ(1, list->getInt(String("f"), 0));
    // 1e30 is beyond the range of int32_t and ends at its maximum instead of wrapping.
    EXPECT_EQ(INT32_MAX, list->getInt(String("huge"), 0));
    // NaN gives 0 and not the default 9, because the entry exists and is numeric. The default is
    // for absent names and kinds that do not convert.
    EXPECT_EQ(0, list->getInt(String("nan"), 9));

    EXPECT_EQ(-7, list->getInt64(String("i"), 0));
    EXPECT_EQ(-2, list->getInt64(String("negative"), 0));
    EXPECT_EQ(INT64_MAX, list->getInt64(String("huge"), 0));

    EXPECT_EQ(1.5f, list->getFloat(String("f"), 0));
    EXPECT_EQ(2.9f, list->getFloat(String("d"), 0));
    EXPECT_EQ(-7.0f, list->getFloat(String("i"), 0));
    EXPECT_EQ(1.5, list->getDouble(String("f"), 0));
    // A double holds 2^32 + 5 exactly, so the full value survives here although getInt() above
    // keeps only 5 of it.
    EXPECT_EQ(4294967301.0, list->getDouble(String("wide"), 0));
    EXPECT_EQ(-7.0, list->getDouble(String("i"), 0));
}

TEST(CValueListTest, GettersAnswerTheDefaultForOtherKinds) {
    P<CValueList> list = make<CValueList>(true);
    list->setInt(String("i"), 1);
    list->setBool(String("b"), true);
    list->setValue(String("s"), String("text").get());

    // Booleans stand apart from numbers in both directions: the integer 1 is not read as true, and
    // the stored true is not read as 1 but yields the default 4.
    EXPECT_FALSE(list->getBool(String("i"), false));
    EXPECT_TRUE(list->getBool(String("b"), false));
    EXPECT_EQ(4, list->getInt(String("b"), 4));
    EXPECT_EQ(4, list->getInt(String("s"), 4));
    EXPECT_EQ(4, list->getInt(String("absent"), 4));
    EXPECT_EQ(L"dflt", wideText(list->getString(String("i"), String("dflt"))));
    // A stored object of another kind gives the caller's null default, not an exception.
    EXPECT_EQ(nullptr, list->getValueList(String("i"), nullptr).get());
    EXPECT_EQ(nullptr, list->getURI(String("i"), nullptr).get());
}

TEST(CValueListTest, NullValueIsAnEntryWithoutValue) {
    P<CValueList> list = make<CValueList>(true);
    // Setting null still creates an entry. getValue() answers null for it, so hasValue() is what
    // tells that the name is present.
    EXPECT_TRUE(list->setValue(String("n"), nullptr));
    EXPECT_TRUE(list->hasValue(String("n")));
    EXPECT_EQ(nullptr, list->getValue(String("n")).get());
    String fallback("fallback");
    // Compares pointers: the default handed in comes back as the same string object, not as an
    // equal copy.
    EXPECT_EQ(fallback.get(), list->getString(String("n"), fallback).get());
}

TEST(CValueListTest, StoredStringsComeBackAsTheyAre) {
    P<CValueList> list = make<CValueList>(true);
    String empty = String::fromLatin1("");
    list->setValue(String("empty"), empty.get());
    list->setValue(String("null"), String(nullptr).get());
    // The stored object itself must come back; an empty string is a value and does not trigger the
    // default. The entry made from a null string does.
    EXPECT_EQ(empty.get(), list->getString(String("empty"), String("dflt")).get());
    EXPECT_EQ(L"dflt", wideText(list->getString(String("null"), String("dflt"))));
    EXPECT_TRUE(list->getString(String("null"))->isNull());
    EXPECT_TRUE(list->getString(String("absent"))->isNull());
    EXPECT_EQ(empty.get(), list->getString(String("empty")).get());
}

TEST(CValueListTest, ValuesAreSharedNotCopied) {
    P<CValueList> list = make<CValueList>(true);
    P<kivo::CInt> boxed = make<kivo::CInt>(1);
    list->setValue(String("i"), boxed);
    // One reference belongs to boxed and one to the list, which shows that setValue() stores the
    // object itself.
    EXPECT_EQ(2, boxed->getReferenceCount());
    P<IValueList> copy = list->clone();
    // Changing the shared box through the list is seen through the clone, which reads 5 instead of
    // 1.
    kivo::cast<kivo::IInt>(list->getValue(String("i")))->set(5);
    EXPECT_EQ(5, copy->getInt(String("i"), 0));
    // Overwriting with null drops the list's reference and removing the name drops the clone's.
    // Only boxed is left, so the count is back at 1.
    list->setValue(String("i"), nullptr);
    copy->removeValue(String("i"));
    EXPECT_EQ(1, boxed->getReferenceCount());
}

TEST(CValueListTest, UriAndValueListGettersCastTheStoredObject) {
    P<CValueList> list = make<CValueList>(true);
    P<kivotest::CTestURI> uri = make<kivotest::CTestURI>(String("file:///x"));
    P<CValueList> inner = make<CValueList>(false);
    list->setURI(String("uri"), uri);
    list->setValueList(String("inner"), inner);
    // The casts bring both sides to the same interface pointer type, so that the comparison is
    // about identity.
    EXPECT_EQ(static_cast<kivo::IURI*>(uri.get()), list->getURI(String("uri"), nullptr).get());
    EXPECT_EQ(static_cast<IValueList*>(inner.get()),
              list->getValueList(String("inner"), nullptr).get());
    // The object under "uri" is not a value list, so the default is returned; inner serves as a
    // default that can be recognised.
    EXPECT_EQ(static_cast<IValueList*>(inner.get()),
              list->getValueList(String("uri"), inner).get());
}

TEST(CValueListTest, ValueListArraysHoldOnlyValueLists) {
    P<CValueList> list = make<CValueList>(true);
    P<CValueList> inner = make<CValueList>(true);
    P<kivo::IArray> mixed = kivo::createArray();
    mixed->add(inner);
    mixed->add(make<kivo::CInt>(3));

    // The setter stores a filtered copy. The integer at index 1 becomes null rather than being
    // left out, so the positions of the other elements stay as they were.
    EXPECT_TRUE(list->setValueListArray(String("lists"), mixed));
    P<kivo::IArray> stored = list->getValueListArray(String("lists"));
    ASSERT_EQ(2, stored->getCount());
    EXPECT_EQ(static_cast<IBase*>(static_cast<IValueList*>(inner.get())), stored->get(0));
    EXPECT_EQ(nullptr, stored->get(1));
    // Emptying the source array must not reach the stored one, which still counts 2.
    mixed->clear();
    EXPECT_EQ(2, list->getValueListArray(String("lists"))->getCount());

    // setValue() stores the array as it is, without filtering. The integer added afterwards is
    // thus visible through the list, and the getter throws on it instead of turning it into null.
    list->setValue(String("raw"), mixed);
    mixed->add(make<kivo::CInt>(3));
    EXPECT_THROW(list->getValueListArray(String("raw")), kivo::CCastError);
    // An absent name gives an empty array, so the result can be used without a null check.
    EXPECT_EQ(0, list->getValueListArray(String("absent"))->getCount());
}

TEST(CValueListTest, NameEnumerationOfAnEmptyList) {
    P<CValueList> list = make<CValueList>(true);
    P<kivo::IConstEnum> names = list->getNameEnum();
    // The enumeration does not tell its size: -1 is also the answer for fifty names in the next
    // test, so it must not be read as "empty".
    EXPECT_EQ(-1, names->getCount());
    EXPECT_FALSE(names->hasMore());
    EXPECT_THROW(names->next(), kivo::CEndOfEnumError);
    try {
        // A second call past the end throws again, so the first failure does not change the state
        // of the enumeration.
        names->next();
    } catch (const kivo::CEndOfEnumError& e) {
        EXPECT_EQ(L"Object error", wideText(e.getType()));
        EXPECT_EQ(L"The object is in an invalid state (): end of enumeration already reached.",
                  wideText(e.getMessage()));
    }
}

TEST(CValueListTest, NameEnumerationVisitsEveryNameOnceAndResets) {
    P<CValueList> list = make<CValueList>(true);
    std::multiset<std::wstring> expected;
    for (int i = 0; i < 50; ++i) {
        std::wstring name = L"name" + std::to_wstring(i);
        list->setInt(String::fromWChar(name.c_str()), i);
        expected.insert(name);
    }
    P<kivo::IConstEnum> names = list->getNameEnum();
    EXPECT_EQ(-1, names->getCount());
    std::multiset<std::wstring> first;
    while (names->hasMore())
        first.insert(wideText(String(kivo::cast<kivo::IString>(names->next()))));
    EXPECT_EQ(expected, first);
    // After the loop has used up the enumeration, reset() makes the same object start over.
    names->reset();
    EXPECT_TRUE(names->hasMore());
    EXPECT_EQ(expected, namesOf(*list));
}

TEST(CValueListTest, EnumerationKeepsItsListAlive) {
    // Declared outside the block so that it outlives the list's last named reference. The
    // enumeration has to hold the list itself, or next() would read freed entries.
    P<kivo::IConstEnum> names;
    {
        P<CValueList> list = make<CValueList>(true);
        list->setInt(String("only"), 1);
        names = list->getNameEnum();
    }
    ASSERT_TRUE(names->hasMore());
    EXPECT_EQ(L"only", wideText(String(kivo::cast<kivo::IString>(names->next()))));
}

TEST(CValueListTest, ClearRemovesEveryEntry) {
    P<CValueList> list = make<CValueList>(true);
    list->setInt(String("a"), 1);
    list->setInt(String("b"), 2);
    list->clear();
    EXPECT_FALSE(list->hasValue(String("a")));
    EXPECT_TRUE(namesOf(*list).empty());
    EXPECT_FALSE(list->removeValue(String("a")));
    // True shows that "a" counts as a new name after clear(), not as a replaced one.
    EXPECT_TRUE(list->setInt(String("a"), 3));
}

TEST(CValueListTest, CloneCopiesCaseSensitivityAndSharesValues) {
    P<CValueList> list = make<CValueList>(false);
    P<kivo::CDouble> boxed = make<kivo::CDouble>(0.5);
    list->setValue(String("Half"), boxed);
    P<IValueList> copy = list->clone();
    EXPECT_FALSE(copy->isCaseSensitive());
    // Finding "Half" as "HALF" shows that the clone took over the case rule; the equal pointers
    // show that the box is shared.
    EXPECT_EQ(boxed.get(), kivo::cast<kivo::CDouble>(copy->getValue(String("HALF"))));
    EXPECT_EQ((std::multiset<std::wstring>{L"Half"}), namesOf(*copy));
    // The new list is owned by copy alone, with no reference left over from cloning.
    EXPECT_EQ(1, kivo::cast<kivo::CObject>(copy)->getReferenceCount());
}

TEST(CValueListTest, AssignReplacesTheContentsAndCaseSensitivity) {
    P<CValueList> source = make<CValueList>(false);
    source->setInt(String("Kept"), 1);
    P<CValueList> target = make<CValueList>(true);
    target->setInt(String("dropped"), 2);
    // assign() returns the target itself, seen as its interface.
    EXPECT_EQ(static_cast<IValueList*>(target.get()), &target->assign(source));
    EXPECT_FALSE(target->isCaseSensitive());
    EXPECT_FALSE(target->hasValue(String("dropped")));
    // The target was case-sensitive before, so "KEPT" finds "Kept" only because the rule came over
    // together with the entries.
    EXPECT_EQ(1, target->getInt(String("KEPT"), 0));
}

// Self-assignment needs care because clearing the target first would also empty the source. The
// null entry is included since it could get lost in copying.
TEST(CValueListTest, AssigningAListToItselfChangesNothing) {
    P<CValueList> list = make<CValueList>(false);
    list->setInt(String("Width"), 4);
    list->setValue(String("none"), nullptr);
    IValueList& result = list->assign(list);
    EXPECT_EQ(static_cast<IValueList*>(list.get()), &result);
    EXPECT_FALSE(list->isCaseSensitive());
    EXPECT_EQ(4, list->getInt(String("width"), 0));
    EXPECT_TRUE(list->hasValue(String("none")));
    EXPECT_EQ((std::multiset<std::wstring>{L"Width", L"none"}), namesOf(*list));
}
