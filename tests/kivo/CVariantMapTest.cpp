/*
 * These tests cover a map from string keys to variant nodes that lists its keys in code point
 * order, whatever the order of setting. They check three things: where a key lands, who owns a
 * node, and what the typed getters answer. Ownership is observed with nodes that raise a flag on
 * destruction, so a leaked or too early released reference becomes visible. Order is checked
 * through keysOf(), against hand-written lists or lists sorted separately from the map.
 */
#include "kivo/CVariantMap.h"

#include "kivo/CVariantArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantNull.h"
#include "kivo/CVariantString.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

// A node that tells when it is destroyed.
class CWatchedNode : public CVariantNull {
public:
    // Keeps a reference to the caller's flag, so the flag must be declared before, and live longer
    // than, whatever holds the node.
    explicit CWatchedNode(bool& destroyed) : m_destroyed(destroyed) {}
    ~CWatchedNode() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

// Returns a vector in the order of getKeys(), so comparing it checks the order as well as the
// contents.
std::vector<std::wstring> keysOf(const CVariantMap& map) {
    std::vector<std::wstring> keys;
    P<IArray> list = map.getKeys();
    for (int32_t i = 0; i < list->getCount(); ++i)
        keys.push_back(wideText(String(cast<IString>(list->get(i)))));
    return keys;
}

TEST(CVariantMapTest, KeysComeInCodePointOrderWhateverTheOrderOfSetting) {
    P<CVariantMap> map = make<CVariantMap>();
    for (const char* key : {"b", "B", "a", "ab"})
        map->setInt64(String(key), 1);
    // Upper case comes first, as B is 0x42 and a is 0x61, and a key precedes longer keys that
    // begin with it: "a" before "ab".
    EXPECT_EQ(keysOf(*map), (std::vector<std::wstring>{L"B", L"a", L"ab", L"b"}));
}

TEST(CVariantMapTest, SettingAKeyAgainReplacesAndReleasesItsNode) {
    P<CVariantMap> map = make<CVariantMap>();
    bool firstGone = false;
    // The temporary pointer releases its reference at the end of this statement. From then on the
    // map is the only owner, and the flag tells when the map lets go.
    map->set(String("k"), make<CWatchedNode>(firstGone).get());
    map->setInt64(String("other"), 2);
    EXPECT_FALSE(firstGone);

    map->setString(String("k"), String("new"));
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(keysOf(*map), (std::vector<std::wstring>{L"k", L"other"}));
    EXPECT_EQ(wideText(map->getString(String("k"), String("d"))), L"new");
}

TEST(CVariantMapTest, SettingAKeyToTheNodeItHoldsKeepsTheNode) {
    P<CVariantMap> map = make<CVariantMap>();
    bool gone = false;
    {
        // The block ends the test's own reference, leaving the map as sole owner before the node
        // is set again.
        P<CWatchedNode> node = make<CWatchedNode>(gone);
        map->set(String("k"), node.get());
    }
    P<IVariant> held = map->get(String("k"));
    // Taking the new node and releasing the old one concern the same object here. The count must
    // balance: one release too many would destroy the node once held is cleared.
    map->set(String("k"), held.get());
    held = nullptr;
    EXPECT_FALSE(gone);
    EXPECT_NE(cast<CVariantNull>(map->get(String("k")).get()), nullptr);
}

TEST(CVariantMapTest, RemovingAKeyReleasesItsNodeAndAnAbsentKeyChangesNothing) {
    P<CVariantMap> map = make<CVariantMap>();
    bool gone = false;
    map->set(String("k"), make<CWatchedNode>(gone).get());
    map->remove(String("absent"));
    EXPECT_FALSE(gone);
    map->remove(String("k"));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(map->hasKey(String("k")));
    // get() answers null for an absent key and does not create an entry.
    EXPECT_EQ(map->get(String("k")), nullptr);
}

// UTF-16 keys are ordered as the general comparison orders them: by code
// point, a pair after U+E000 to U+FFFF, a lone surrogate skipped (so that a
// key with one equals the key without it).
TEST(CVariantMapTest, UTF16KeysKeepTheGeneralCodePointOrder) {
    // Some entries compare equal to others, such as "a" followed by a lone surrogate and plain
    // "a". Literals are split after an escape where b or c follows, since those letters would
    // otherwise be read as further hex digits.
    const std::vector<std::wstring> keys = {
        L"b", L"", L"\U00010000", L"\uFFFF", L"a\U00010000", L"\uE000", L"B", L"ab", L"a", L"a\xD800",
        L"\xDC00" L"b", L"\uD7FF", L"a\uE000", L"\U0010FFFF", L"\xD800\xDC00", L"a\xDBFF\xDBFF" L"c", L"ac", L"\x7F",
    };
    P<CVariantMap> map = make<CVariantMap>();
    // The expected keys are built with String::compare() alone, so the map's own ordering is not
    // used to check itself. Of keys that compare equal, the first spelling is kept.
    std::vector<String> expected;
    for (const std::wstring& key : keys) {
        String text = String::fromWChar(key.data(), static_cast<int>(key.size()));
        map->setInt64(text, 1);
        bool known = false;
        for (const String& earlier : expected)
            known = known || earlier->compare(*text) == 0;
        if (!known)
            expected.push_back(text);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const String& a, const String& b) { return a->compare(*b) < 0; });
    std::vector<std::wstring> expectedTexts;
    for (const String& key : expected)
        expectedTexts.push_back(wideText(key));
    EXPECT_EQ(keysOf(*map), expectedTexts);
    EXPECT_TRUE(map->hasKey(String(L"b")));
    EXPECT_TRUE(map->hasKey(String(L"\U00010000")));
    // The key made of a, two lone surrogates and c equals "ac", so no key equal to "c" exists.
    EXPECT_FALSE(map->hasKey(String(L"c")));
}

TEST(CVariantMapTest, ALargeMapKeepsItsOrderAndReleasesWhatItDrops) {
    const int count = 3000;
    // Lives outside the block below, because the nodes write to these flags up to the destruction
    // of the map.
    bool gone[count] = {};
    // Adding 10000 gives five digits for each k from 0 to 2999, so the order of the texts is the
    // order of the numbers.
    auto keyOf = [](int k) { return String::fromWChar((L"key" + std::to_wstring(10000 + k)).c_str()); };
    {
        P<CVariantMap> map = make<CVariantMap>();
        // 1237 and 3000 share no factor, so every key comes once, scrambled.
        for (int i = 0; i < count; ++i) {
            // The first keys are 0, 1237, 2474 and then 711, as 3 * 1237 = 3711 wraps at 3000.
            int k = (i * 1237) % count;
            map->set(keyOf(k), make<CWatchedNode>(gone[k]).get());
        }
        std::vector<std::wstring> keys = keysOf(*map);
        ASSERT_EQ(keys.size(), static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(keys[static_cast<size_t>(k)], L"key" + std::to_wstring(10000 + k));

        // Replaces a node in the middle, then removes the last and the first key. Exactly these
        // three flags may be set; any other would mean that a wrong node was dropped.
        map->setInt64(keyOf(1500), 1);
        map->remove(keyOf(2999));
        map->remove(keyOf(0));
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(gone[k], k == 1500 || k == 2999 || k == 0) << k;
        EXPECT_EQ(map->getInt64(keyOf(1500), -1), 1);
        // Replacing 1500 keeps its key, so only the two removals lower the count, to 2998.
        EXPECT_EQ(map->getKeys()->getCount(), count - 2);

        // New keys take the room the removed ones left.
        map->setInt64(keyOf(-1), 2);
        // keyOf(10000) is "key20000" and keyOf(-1) is "key9999". As text, both sort after
        // "key12998", and "key9999" comes last because 9 is greater than 2.
        map->setInt64(keyOf(10000), 3);
        keys = keysOf(*map);
        ASSERT_EQ(keys.size(), static_cast<size_t>(count));
        // "key10000" was removed above, so "key10001" is now the first.
        EXPECT_EQ(keys.front(), L"key10001");
        EXPECT_EQ(keys[static_cast<size_t>(count - 2)], L"key20000");
        EXPECT_EQ(keys.back(), L"key9999");
        EXPECT_EQ(map->getInt64(keyOf(-1), -1), 2);
    }
    // The map is gone here, so the nodes it still held must have been released too.
    for (int k = 0; k < count; ++k)
        EXPECT_TRUE(gone[k]) << k;
}

TEST(CVariantMapTest, TypedGettersNeverConvert) {
    P<CVariantMap> map = make<CVariantMap>();
    map->setInt64(String("five"), 5);
    map->setString(String("text"), String("true"));
    map->setDouble(String("half"), 0.5);
    map->setBool(String("on"), true);

    EXPECT_EQ(map->getInt64(String("five"), -1), 5);
    // A stored integer is not read as a double, nor the text "true" as a boolean, nor 0.5 as an
    // integer: each gives the default.
    EXPECT_EQ(map->getDouble(String("five"), -1.0), -1.0);
    EXPECT_EQ(map->getBool(String("text"), false), false);
    EXPECT_EQ(map->getDouble(String("half"), -1.0), 0.5);
    EXPECT_EQ(map->getInt64(String("half"), -1), -1);
    EXPECT_EQ(map->getBool(String("on"), false), true);
    EXPECT_EQ(wideText(map->getString(String("five"), String("d"))), L"d");

    P<CVariantMap> fallback = make<CVariantMap>();
    EXPECT_EQ(map->getMap(String("text"), fallback.get()), fallback);
    EXPECT_EQ(map->getMap(String("text"), nullptr), nullptr);
}

TEST(CVariantMapTest, ACopyIsIndependentAndKeepsTheOrder) {
    P<CVariantMap> source = make<CVariantMap>();
    P<CVariantArray> list = make<CVariantArray>();
    P<CVariantMap> inner = make<CVariantMap>();
    inner->setInt64(String("x"), 1);
    list->add(inner.get());
    source->set(String("list"), list.get());
    source->setString(String("b"), String("two"));

    // The temporary clone lives until the end of the full statement, long enough for copy to take
    // its own reference.
    P<CVariantMap> copy(cast<CVariantMap>(source->clone().get()));
    ASSERT_NE(copy, nullptr);
    P<CVariantArray> copiedList(cast<CVariantArray>(copy->get(String("list")).get()));
    ASSERT_NE(copiedList, nullptr);
    P<CVariantMap> copiedInner(cast<CVariantMap>(copiedList->get(0).get()));
    ASSERT_NE(copiedInner, nullptr);
    // Cloning goes down through the array to the map inside it. Sharing inner would let the change
    // to "x" below show up in the source.
    EXPECT_NE(copiedInner, inner);
    copiedInner->setInt64(String("x"), 2);
    copy->remove(String("b"));

    EXPECT_EQ(inner->getInt64(String("x"), 0), 1);
    EXPECT_TRUE(source->hasKey(String("b")));
    // "list" was set first, yet "b" is listed first; the source keeps both keys after the removal
    // from the copy.
    EXPECT_EQ(keysOf(*source), (std::vector<std::wstring>{L"b", L"list"}));
}

TEST(CVariantMapTest, TextsForPeopleFlattenContainers) {
    P<CVariantArray> array = make<CVariantArray>();
    EXPECT_EQ(wideText(array->asString()), L"");
    array->add(make<CVariantInt64>(1).get());
    array->add(make<CVariantString>(String("a")).get());
    array->add(make<CVariantNull>().get());
    EXPECT_EQ(wideText(array->asString()), L"1, a, null");

    P<CVariantMap> map = make<CVariantMap>();
    EXPECT_EQ(wideText(map->asString()), L"");
    map->setInt64(String("b"), 1);
    map->setBool(String("a"), true);
    // Entries follow the order of keys, so "a" is printed first although "b" was set first. Each
    // line ends with a newline, the last one included.
    EXPECT_EQ(wideText(map->asString()), L"Key: a\nValue: true\nKey: b\nValue: 1\n");
    // Six significant digits round 1234567 to 1.23457, and the exponent is written with three
    // digits.
    EXPECT_EQ(wideText(make<CVariantDouble>(1234567.0)->asString()), L"1.23457e+006");
}

} // namespace

// Keys that come after the last one take a shorter way in than the others;
// every order of setting, with room made first or not, ends alike.
TEST(CVariantMapTest, EveryOrderOfSettingEndsInTheSameMap) {
    // One way to fill the map: the keys in order of setting, and the room asked for beforehand,
    // where 0 asks for none.
    struct Case {
        const char* name;
        std::vector<int> order;
        int reserved;
    };
    std::vector<int> ascending, descending, scrambled, repeatingTheLast;
    for (int i = 0; i < 40; ++i) {
        ascending.push_back(i);
        descending.push_back(39 - i);
        // 17 and 40 share no factor, so each key comes once: 0, 17, 34, 11 and so on.
        scrambled.push_back((i * 17) % 40);
        repeatingTheLast.push_back(i);
        // The second setting meets a key equal to the last one, which must replace the value and
        // not append the key again.
        repeatingTheLast.push_back(i);
    }
    const Case cases[] = {
        {"ascending", ascending, 0},           {"ascending, room for all", ascending, 40},
        {"descending", descending, 0},         {"scrambled, room for some", scrambled, 7},
        {"each key twice in a row", repeatingTheLast, 80},
    };
    // Two-digit names from "k0" to "k39": "k10" sorts before "k2".
    auto keyOf = [](int k) { return L"k" + std::to_wstring(k); };
    std::vector<std::wstring> expected;
    for (int k = 0; k < 40; ++k)
        expected.push_back(keyOf(k));
    // Sorts as text, to match the order of the map rather than that of the numbers.
    std::sort(expected.begin(), expected.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CVariantMap> map = make<CVariantMap>();
        // Room for 7 is less than the 40 keys need, so that case also has to grow past what was
        // reserved.
        map->reserve(c.reserved);
        // Each setting gives its own value; the last one set for a key stays.
        std::vector<int64_t> last(40, -1);
        int64_t step = 0;
        for (int k : c.order) {
            // The step makes each value unique. In the case with doubled keys, key 3 is set at
            // steps 6 and 7 to 3006 and then 3007, and only 3007 may remain.
            last[static_cast<size_t>(k)] = 1000 * k + step++;
            map->setInt64(String::fromWChar(keyOf(k).c_str()), last[static_cast<size_t>(k)]);
        }
        EXPECT_EQ(keysOf(*map), expected);
        EXPECT_EQ(map->getKeys()->getCount(), 40);
        for (int k = 0; k < 40; ++k)
            EXPECT_EQ(map->getInt64(String::fromWChar(keyOf(k).c_str()), -1), last[static_cast<size_t>(k)]) << k;
    }
}
