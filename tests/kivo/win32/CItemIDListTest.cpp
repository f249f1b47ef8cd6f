#include "kivo/win32/CItemIDList.h"

#include "kivo/win32/ItemIDBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kivo;
using kivo::test::asIDList;
using kivo::test::ItemData;
using kivo::test::itemIDListBytes;
using kivo::test::itemsOf;
using kivo::win32::CItemIDList;

namespace {

const std::vector<ItemData> kTwoItems = {{0x1F, 0x50}, {0xE0, 0x4F, 0xD0}};

// A task-allocator copy of bytes, for the object to take over.
LPITEMIDLIST taskCopy(const std::vector<uint8_t>& bytes) {
    void* memory = CoTaskMemAlloc(bytes.size());
    std::memcpy(memory, bytes.data(), bytes.size());
    return static_cast<LPITEMIDLIST>(memory);
}

TEST(CItemIDListTest, TellsTheNullListFromTheEmptyOne) {
    std::vector<uint8_t> empty = itemIDListBytes({});
    P<CItemIDList> none = CItemIDList::create();
    P<CItemIDList> desktop = CItemIDList::create(asIDList(empty), true);
    P<CItemIDList> fromNullPointer = CItemIDList::create(nullptr, true);

    EXPECT_TRUE(none->isNull());
    EXPECT_FALSE(none->isEmpty());
    EXPECT_EQ(none->getByteSize(), 0u);
    EXPECT_EQ(none->getFirstItemID(), nullptr);
    EXPECT_TRUE(fromNullPointer->isNull());

    EXPECT_FALSE(desktop->isNull());
    EXPECT_TRUE(desktop->isEmpty());
    EXPECT_EQ(desktop->getByteSize(), 2u);
    EXPECT_EQ(desktop->getFirstItemID(), nullptr);
}

TEST(CItemIDListTest, CopiesOwnTheirListAndTakingOverKeepsTheCallers) {
    std::vector<uint8_t> bytes = itemIDListBytes(kTwoItems);
    P<CItemIDList> copy = CItemIDList::create(asIDList(bytes), true);
    EXPECT_NE(static_cast<const void*>(copy->getIDList()), static_cast<const void*>(bytes.data()));
    EXPECT_EQ(itemsOf(copy->getIDList()), kTwoItems);
    EXPECT_EQ(copy->getContentSize(), 9u);
    EXPECT_EQ(copy->getByteSize(), 11u);

    LPITEMIDLIST given = taskCopy(bytes);
    P<CItemIDList> owner = CItemIDList::create(given, false);
    EXPECT_EQ(owner->getIDList(), given);

    P<CItemIDList> second = CItemIDList::create(*owner);
    EXPECT_NE(second->getIDList(), given);
    EXPECT_EQ(itemsOf(second->getIDList()), kTwoItems);
    EXPECT_EQ(second->getReferenceCount(), 1);
    EXPECT_TRUE(CItemIDList::create(*CItemIDList::create())->isNull());
}

TEST(CItemIDListTest, AssignmentAndSetReplaceTheListWithACopy) {
    std::vector<uint8_t> two = itemIDListBytes(kTwoItems);
    std::vector<uint8_t> one = itemIDListBytes({{7}});
    CItemIDList list(asIDList(two), true);
    CItemIDList other(asIDList(one), true);

    list = other;
    EXPECT_EQ(itemsOf(list.getIDList()), itemsOf(asIDList(one)));
    EXPECT_NE(list.getIDList(), other.getIDList());

    CItemIDList& self = list;
    list = self;
    EXPECT_EQ(itemsOf(list.getIDList()), itemsOf(asIDList(one)));

    list.setIDList(list.getIDList());
    EXPECT_EQ(itemsOf(list.getIDList()), itemsOf(asIDList(one)));

    list.setIDList(nullptr);
    EXPECT_TRUE(list.isNull());
    list = CItemIDList(asIDList(two), true);
    EXPECT_EQ(itemsOf(list.getIDList()), kTwoItems);
}

TEST(CItemIDListTest, WalksItsItemIdsInOrder) {
    std::vector<uint8_t> bytes = itemIDListBytes(kTwoItems);
    CItemIDList list(asIDList(bytes), true);
    std::vector<ItemData> walked;
    for (const SHITEMID* item = list.getFirstItemID(); item; item = CItemIDList::getNextItemID(item))
        walked.push_back(ItemData(item->abID, item->abID + item->cb - 2));
    EXPECT_EQ(walked, kTwoItems);
}

TEST(CItemIDListTest, AppendingCopiesEachItemIdBehindTheOthers) {
    std::vector<uint8_t> bytes = itemIDListBytes(kTwoItems);
    CItemIDList source(asIDList(bytes), true);
    CItemIDList list;
    for (const SHITEMID* item = source.getFirstItemID(); item; item = CItemIDList::getNextItemID(item))
        list.append(item);
    EXPECT_EQ(itemsOf(list.getIDList()), kTwoItems);
    EXPECT_EQ(list.getByteSize(), source.getByteSize());
}

} // namespace
