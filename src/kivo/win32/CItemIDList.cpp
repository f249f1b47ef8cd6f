/*
 * Manages one task-allocator block of shell item ids laid back to back, each starting with its
 * size, ended by a zero size. Replacing, appending and dropping first build a complete new block,
 * then free the old one and store the new pointer, so a failed allocation throws with the object
 * unchanged. Walks go from getFirstItemID through getNextItemID; removal and splitting find the
 * last item that way.
 */
#include "kivo/win32/CItemIDList.h"

#include "kivo/CError.h"

#include <cstring>

namespace kivo {
namespace win32 {

namespace {

const uint8_t* bytesOf(const void* p) {
    return static_cast<const uint8_t*>(p);
}

[[noreturn]] void throwAllocationFailed() {
    throw CError(String("could not allocate memory"));
}

} // namespace

CItemIDList::CItemIDList() : m_list(nullptr) {}

CItemIDList::CItemIDList(LPCITEMIDLIST list, bool copy) : m_list(nullptr) {
    if (!list)
        return;
    // Taking over: the caller's list was allocated for us to own.
    m_list = copy ? copyOf(list, contentSizeOf(list)) : const_cast<LPITEMIDLIST>(list);
}

CItemIDList::CItemIDList(const CItemIDList& other) : CObject(), m_list(nullptr) {
    if (other.m_list)
        m_list = copyOf(other.m_list, other.getContentSize());
}

CItemIDList& CItemIDList::operator=(const CItemIDList& other) {
    if (this != &other)
        setIDList(other.m_list);
    return *this;
}

CItemIDList::~CItemIDList() {
    // CoTaskMemFree accepts null, so the null state needs no check.
    CoTaskMemFree(m_list);
}

P<CItemIDList> CItemIDList::create() {
    return make<CItemIDList>();
}

P<CItemIDList> CItemIDList::create(const CItemIDList& other) {
    return make<CItemIDList>(other);
}

P<CItemIDList> CItemIDList::create(LPCITEMIDLIST list, bool copy) {
    return make<CItemIDList>(list, copy);
}

void CItemIDList::setIDList(LPCITEMIDLIST list) {
    // Copied before the old list goes, so that a list may be set from itself.
    LPITEMIDLIST copy = list ? copyOf(list, contentSizeOf(list)) : nullptr;
    CoTaskMemFree(m_list);
    m_list = copy;
}

// A change to the list frees this block, so neither this pointer nor an item id inside it may be
// kept across one.
LPITEMIDLIST CItemIDList::getIDList() const {
    return m_list;
}

const SHITEMID* CItemIDList::getFirstItemID() const {
    if (!m_list || m_list->mkid.cb == 0)
        return nullptr;
    return &m_list->mkid;
}

const SHITEMID* CItemIDList::getNextItemID(const SHITEMID* item) {
    // The size field counts itself: after an item with cb 20, the next size field lies 20 bytes
    // on.
    const SHITEMID* next = reinterpret_cast<const SHITEMID*>(bytesOf(item) + item->cb);
    return next->cb == 0 ? nullptr : next;
}

bool CItemIDList::isEmpty() const {
    return m_list && m_list->mkid.cb == 0;
}

bool CItemIDList::isNull() const {
    return m_list == nullptr;
}

void CItemIDList::append(const SHITEMID* item) {
    appendBytes(item, item->cb);
}

void CItemIDList::append(const CItemIDList& other) {
    uint32_t added = other.getContentSize();
    // Without this check, appending nothing to a null list would allocate a bare terminator and
    // make it empty instead of null.
    if (added > 0)
        appendBytes(other.m_list, added);
}

void CItemIDList::appendBytes(const void* items, uint32_t count) {
    // The old list stays until the new one is complete: items may lie in it.
    uint32_t size = getContentSize();
    // The 2 extra bytes are the terminator: 20 bytes of content plus a 10-byte item take 32, with
    // zeros at 30 and 31.
    uint8_t* longer = static_cast<uint8_t*>(CoTaskMemAlloc(size + count + 2));
    if (!longer)
        throwAllocationFailed();
    if (size > 0)
        std::memcpy(longer, m_list, size);
    std::memcpy(longer + size, items, count);
    std::memset(longer + size + count, 0, 2);
    CoTaskMemFree(m_list);
    m_list = reinterpret_cast<LPITEMIDLIST>(longer);
}

bool CItemIDList::removeLastItemID() {
    const SHITEMID* last = lastItemID();
    if (!last)
        return false;
    // With items of 20 and 10 bytes, 30 - 10 keeps the first 20, and copyOf ends them anew.
    LPITEMIDLIST shorter = copyOf(m_list, getContentSize() - last->cb);
    CoTaskMemFree(m_list);
    m_list = shorter;
    return true;
}

void CItemIDList::split(P<CItemIDList>& parent, P<CItemIDList>& last) const {
    const SHITEMID* lastItem = lastItemID();
    if (!lastItem) {
        parent = nullptr;
        last = create(*this);
        return;
    }
    uint32_t parentSize = getContentSize() - lastItem->cb;
    P<CItemIDList> head = create();
    head->m_list = copyOf(m_list, parentSize);
    P<CItemIDList> tail = create();
    // An item begins with its own size field, so its address can be read as the start of a list.
    tail->m_list = copyOf(reinterpret_cast<LPCITEMIDLIST>(lastItem), lastItem->cb);
    // Set only after both copies succeeded, so a failed allocation leaves the caller's two
    // pointers as they were.
    parent = head;
    last = tail;
}

const SHITEMID* CItemIDList::lastItemID() const {
    const SHITEMID* last = getFirstItemID();
    if (!last)
        return nullptr;
    while (const SHITEMID* next = getNextItemID(last))
        last = next;
    return last;
}

uint32_t CItemIDList::getContentSize() const {
    return contentSizeOf(m_list);
}

uint32_t CItemIDList::getByteSize() const {
    return m_list ? getContentSize() + 2 : 0;
}

uint32_t CItemIDList::contentSizeOf(LPCITEMIDLIST list) {
    if (!list)
        return 0;
    // ILGetSize includes the 2-byte terminator, so an empty list gives 2 - 2 = 0.
    return ILGetSize(list) - 2;
}

// Takes size bytes and writes its own terminator, so the source may be a prefix or one item inside
// a longer list; size 0 gives the empty list.
LPITEMIDLIST CItemIDList::copyOf(LPCITEMIDLIST list, uint32_t size) {
    uint8_t* copy = static_cast<uint8_t*>(CoTaskMemAlloc(size + 2));
    if (!copy)
        throwAllocationFailed();
    std::memcpy(copy, list, size);
    std::memset(copy + size, 0, 2);
    return reinterpret_cast<LPITEMIDLIST>(copy);
}

} // namespace win32
} // namespace kivo
