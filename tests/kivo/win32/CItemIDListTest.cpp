/*
 * Checks CItemIDList, a wrapper around a shell item ID list, through copying, walking, editing and
 * failed allocations. Expected lists are vectors of item data, which itemIDListBytes turns into
 * raw bytes and itemsOf reads back, so results are compared by content; pointers are compared
 * where it matters who holds the memory. The table tests build their input with listOf and compare
 * results through stateOf, which keeps the null list and the empty list apart. The last test swaps
 * in a failing allocator, which has to be revoked before anything else needs task memory.
 */
#include "kivo/win32/CItemIDList.h"

#include "kivo/CError.h"
#include "kivo/TestText.h"
#include "kivo/win32/ItemIDBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace kivo;
using kivo::test::asIDList;
using kivo::test::ItemData;
using kivo::test::itemIDListBytes;
using kivo::test::itemsOf;
using kivo::test::wideText;
using kivo::win32::CItemIDList;

namespace {

// The items differ in length, so a walk that steps by a fixed size, or a swapped order, changes
// the result.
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
    // Null does not count as empty, so code that wants to know whether there are any items has to
    // consider both states.
    EXPECT_FALSE(none->isEmpty());
    EXPECT_EQ(none->getByteSize(), 0u);
    EXPECT_EQ(none->getFirstItemID(), nullptr);
    EXPECT_TRUE(fromNullPointer->isNull());

    EXPECT_FALSE(desktop->isNull());
    EXPECT_TRUE(desktop->isEmpty());
    // The empty list still has memory: the two-byte zero size that ends each item ID list.
    EXPECT_EQ(desktop->getByteSize(), 2u);
    EXPECT_EQ(desktop->getFirstItemID(), nullptr);
}

TEST(CItemIDListTest, CopiesOwnTheirListAndTakingOverKeepsTheCallers) {
    std::vector<uint8_t> bytes = itemIDListBytes(kTwoItems);
    // With true the list is copied and the vector keeps its bytes; with false, further down, the
    // object takes the pointer itself and the test must not free it.
    P<CItemIDList> copy = CItemIDList::create(asIDList(bytes), true);
    EXPECT_NE(static_cast<const void*>(copy->getIDList()), static_cast<const void*>(bytes.data()));
    EXPECT_EQ(itemsOf(copy->getIDList()), kTwoItems);
    // Each item carries a two-byte size before its data: (2 + 2) + (2 + 3) = 9. The terminator
    // adds 2 more for the byte size of 11.
    EXPECT_EQ(copy->getContentSize(), 9u);
    EXPECT_EQ(copy->getByteSize(), 11u);

    LPITEMIDLIST given = taskCopy(bytes);
    P<CItemIDList> owner = CItemIDList::create(given, false);
    EXPECT_EQ(owner->getIDList(), given);

    P<CItemIDList> second = CItemIDList::create(*owner);
    EXPECT_NE(second->getIDList(), given);
    EXPECT_EQ(itemsOf(second->getIDList()), kTwoItems);
    // The reference count belongs to the object and is not copied with the list.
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

    // Through the alias, source and target are one object, so the list must not be lost when the
    // old contents are replaced.
    CItemIDList& self = list;
    list = self;
    EXPECT_EQ(itemsOf(list.getIDList()), itemsOf(asIDList(one)));

    // The argument is the very memory being replaced: it has to be copied before it is freed.
    list.setIDList(list.getIDList());
    EXPECT_EQ(itemsOf(list.getIDList()), itemsOf(asIDList(one)));

    list.setIDList(nullptr);
    EXPECT_TRUE(list.isNull());
    // The temporary is gone after this statement, so the check below reads memory that the target
    // holds itself.
    list = CItemIDList(asIDList(two), true);
    EXPECT_EQ(itemsOf(list.getIDList()), kTwoItems);
}

TEST(CItemIDListTest, WalksItsItemIdsInOrder) {
    std::vector<uint8_t> bytes = itemIDListBytes(kTwoItems);
    CItemIDList list(asIDList(bytes), true);
    std::vector<ItemData> walked;
    // The walk ends when the next item is the terminator and null comes back. cb counts its own
    // two bytes, so an item with cb 5 has 5 - 2 = 3 data bytes.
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
    // Equal sizes show that the list, which started as null, ends with a single terminator: 4 + 5
    // + 2 = 11 bytes.
    EXPECT_EQ(list.getByteSize(), source.getByteSize());
}

// The items of a list, with the null state told apart from the empty list.
struct ListState {
    bool isNull;
    std::vector<ItemData> items;
    bool operator==(const ListState& other) const { return isNull == other.isNull && items == other.items; }
};

// itemsOf is also called with the null pointer of a null list and has to give no items for it, or
// the result would not equal kNull.
ListState stateOf(const CItemIDList& list) {
    return {list.isNull(), itemsOf(list.getIDList())};
}

ListState stateOf(const P<CItemIDList>& list) {
    return stateOf(*list);
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. It prints
// the count only, so two lists of equal length and different data look the same there.
void PrintTo(const ListState& state, std::ostream* out) {
    if (state.isNull) {
        *out << "null";
        return;
    }
    *out << state.items.size() << " items";
}

const ListState kNull = {true, {}};

// The list of these items; null gives the null state.
CItemIDList listOf(const std::vector<ItemData>* items) {
    if (!items)
        return CItemIDList();
    // These bytes die with the function, so the list has to be built as a copy.
    std::vector<uint8_t> bytes = itemIDListBytes(*items);
    return CItemIDList(asIDList(bytes), true);
}

const std::vector<ItemData> kNoItems = {};
const std::vector<ItemData> kOneItem = {{0x1F, 0x50}};

// In list and other, a null pointer stands for the null list and a pointer to kNoItems for the
// empty one.
struct AppendCase {
    const char* name;
    const std::vector<ItemData>* list;
    const std::vector<ItemData>* other;
    ListState expected;
};

TEST(CItemIDListTest, AppendingAListPutsItsItemIdsBehindTheOwn) {
    const std::vector<ItemData> three = {{0x1F, 0x50}, {0x1F, 0x50}, {0xE0, 0x4F, 0xD0}};
    // Appending nothing leaves the target's state alone: null + empty stays null and does not turn
    // into the empty list.
    const AppendCase cases[] = {
        {"null + two", nullptr, &kTwoItems, {false, kTwoItems}},
        {"empty + two", &kNoItems, &kTwoItems, {false, kTwoItems}},
        {"one + two", &kOneItem, &kTwoItems, {false, three}},
        {"two + null", &kTwoItems, nullptr, {false, kTwoItems}},
        {"two + empty", &kTwoItems, &kNoItems, {false, kTwoItems}},
        {"null + null", nullptr, nullptr, kNull},
        {"null + empty", nullptr, &kNoItems, kNull},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        CItemIDList list = listOf(c.list);
        list.append(listOf(c.other));
        EXPECT_EQ(stateOf(list), c.expected);
    }

    CItemIDList self = listOf(&kTwoItems);
    // Source and target share one list here. The old two items have to be read in full before that
    // memory is replaced, and the walk must not run on into the items just added.
    self.append(self);
    EXPECT_EQ(itemsOf(self.getIDList()),
              (std::vector<ItemData>{kTwoItems[0], kTwoItems[1], kTwoItems[0], kTwoItems[1]}));
}

struct RemoveCase {
    const char* name;
    const std::vector<ItemData>* list;
    bool removed;
    ListState expected;
};

TEST(CItemIDListTest, DroppingTheLastItemIdLeavesTheEmptyListAtLeast) {
    // The result tells whether there was an item to drop. Dropping the only one gives the empty
    // list, not null, while a list that was null stays null.
    const RemoveCase cases[] = {
        {"null", nullptr, false, kNull},
        {"empty", &kNoItems, false, {false, {}}},
        {"one item", &kOneItem, true, {false, {}}},
        {"two items", &kTwoItems, true, {false, {kTwoItems[0]}}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        CItemIDList list = listOf(c.list);
        EXPECT_EQ(list.removeLastItemID(), c.removed);
        EXPECT_EQ(stateOf(list), c.expected);
    }
}

// parent is compared only when hasParent is true, so its value in the first two cases has no
// meaning.
struct SplitCase {
    const char* name;
    const std::vector<ItemData>* list;
    bool hasParent;
    ListState parent;
    ListState last;
};

TEST(CItemIDListTest, SplittingGivesTheParentAndTheLastItemId) {
    const SplitCase cases[] = {
        {"null", nullptr, false, {}, kNull},
        {"empty", &kNoItems, false, {}, {false, {}}},
        {"one item", &kOneItem, true, {false, {}}, {false, kOneItem}},
        {"two items", &kTwoItems, true, {false, {kTwoItems[0]}}, {false, {kTwoItems[1]}}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CItemIDList list = listOf(c.list);
        ListState before = stateOf(list);
        // The parent starts out set, so a split that has no parent to give must clear the pointer
        // and cannot just leave it alone.
        P<CItemIDList> parent = CItemIDList::create();
        P<CItemIDList> last;
        list.split(parent, last);
        ASSERT_EQ(static_cast<bool>(parent), c.hasParent);
        if (c.hasParent)
            EXPECT_EQ(stateOf(parent), c.parent);
        ASSERT_TRUE(last);
        EXPECT_EQ(stateOf(last), c.last);
        EXPECT_EQ(stateOf(list), before);
        // The last part needs memory of its own, even for the empty list, which comes back whole
        // as its own last part.
        if (last && !last->isNull())
            EXPECT_NE(last->getIDList(), list.getIDList());
    }
}

// Makes every task-allocator allocation fail while it is registered, so that
// the list operations meet the failure the real allocator reports.
class FailingMallocSpy : public IMallocSpy {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IMallocSpy) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the spy is a static object: releasing a reference must not
    // delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Returning 0 for a non-zero request is how a spy makes the allocation fail.
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T) override { return 0; }
    void* STDMETHODCALLTYPE PostAlloc(void* actual) override { return actual; }
    // Pointers pass through unchanged, so blocks allocated before the spy was registered can still
    // be freed under it.
    void* STDMETHODCALLTYPE PreFree(void* request, BOOL) override { return request; }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    // The block is handed back as it is, and the size of 0 makes the reallocation fail with the
    // old block left intact.
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* request, SIZE_T, void** newRequest, BOOL) override {
        *newRequest = request;
        return 0;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* actual, BOOL) override { return actual; }
    void* STDMETHODCALLTYPE PreGetSize(void* request, BOOL) override { return request; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T actual, BOOL) override { return actual; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* request, BOOL) override { return request; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}
};

struct FailingOperation {
    const char* name;
    std::function<void(CItemIDList&)> run;
};

TEST(CItemIDListTest, AFailedAllocationKeepsTheOldList) {
    std::vector<uint8_t> otherBytes = itemIDListBytes({{0x01, 0x02}});
    CItemIDList other(asIDList(otherBytes), true);
    // Removing an item belongs here too: it asks the allocator for memory for the shorter list and
    // can fail like the others.
    const FailingOperation operations[] = {
        {"append item", [&](CItemIDList& list) { list.append(other.getFirstItemID()); }},
        {"append list", [&](CItemIDList& list) { list.append(other); }},
        {"remove last", [](CItemIDList& list) { list.removeLastItemID(); }},
        {"set", [&](CItemIDList& list) { list.setIDList(other.getIDList()); }},
        {"assign", [&](CItemIDList& list) { list = other; }},
    };
    static FailingMallocSpy spy;
    for (const FailingOperation& operation : operations) {
        SCOPED_TRACE(operation.name);
        // The list is built before the spy is registered, because building it needs an allocation
        // that succeeds.
        CItemIDList list = listOf(&kTwoItems);
        LPITEMIDLIST held = list.getIDList();
        ASSERT_EQ(CoRegisterMallocSpy(&spy), S_OK);
        bool raised = false;
        std::wstring message;
        try {
            operation.run(list);
        } catch (const CError& e) {
            raised = true;
            message = wideText(e.getMessage());
        }
        // The spy goes before the results are checked. COM revokes it at once only if no block
        // allocated under it is still live, which holds here as none was granted.
        ASSERT_EQ(CoRevokeMallocSpy(), S_OK);
        EXPECT_TRUE(raised);
        EXPECT_EQ(message, L"could not allocate memory");
        // The same pointer as before shows that the old list is let go only once the new memory
        // has been obtained.
        EXPECT_EQ(list.getIDList(), held);
        EXPECT_EQ(itemsOf(list.getIDList()), kTwoItems);
    }
}

} // namespace
