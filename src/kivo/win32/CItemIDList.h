// One shell item-id list, owned: the memory comes from the COM task
// allocator and goes back to it with the object. A list object is null (no
// list held), empty (the terminator alone: the desktop) or holds item ids;
// consumers that mean the shell root treat null and empty alike.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>

namespace kivo {
namespace win32 {

class CItemIDList : public CObject {
public:
    // The null list.
    CItemIDList();
    // copy true: holds a copy of list; false: takes list over, which must
    // come from the COM task allocator. A null list gives the null state.
    CItemIDList(LPCITEMIDLIST list, bool copy);
    // A copy of the other's list (null stays null), with a count of its own.
    CItemIDList(const CItemIDList& other);
    CItemIDList& operator=(const CItemIDList& other);
    ~CItemIDList() override;

    static P<CItemIDList> create();
    static P<CItemIDList> create(const CItemIDList& other);
    static P<CItemIDList> create(LPCITEMIDLIST list, bool copy);

    // Frees the list, then holds a copy of list (null: the null state).
    void setIDList(LPCITEMIDLIST list);
    // For shell calls; the object keeps the list.
    LPITEMIDLIST getIDList() const;

    // Null when the list is null or empty.
    const SHITEMID* getFirstItemID() const;
    // The item id after item; null when the following size field is 0.
    static const SHITEMID* getNextItemID(const SHITEMID* item);

    // A held list whose first size field is 0; false in the null state.
    bool isEmpty() const;
    bool isNull() const;

    // Appending, copying and dropping raise CError "could not allocate
    // memory" when the new list cannot be had, keeping the old one.
    // Appends a copy of one item id.
    void append(const SHITEMID* item);
    // Appends every item id of other; a null or empty other adds nothing.
    void append(const CItemIDList& other);

    // Drops the last item id; false, changing nothing, for a null or empty
    // list. A one-item list becomes the empty list.
    bool removeLastItemID();
    // parent: a copy without the last item id; last: a one-item list of it.
    // A null or empty list gives no parent and a copy of itself as last.
    void split(P<CItemIDList>& parent, P<CItemIDList>& last) const;

    // The sum of the item sizes, without the terminator; 0 for a null list.
    uint32_t getContentSize() const;
    // Content plus the 2-byte terminator; 0 for a null list.
    uint32_t getByteSize() const;
    static uint32_t contentSizeOf(LPCITEMIDLIST list);

private:
    // A task-allocator copy of size content bytes of list, terminated; raises
    // CError when the memory cannot be had.
    static LPITEMIDLIST copyOf(LPCITEMIDLIST list, uint32_t size);
    // Null when the list is null or empty.
    const SHITEMID* lastItemID() const;
    // Appends count bytes of whole item ids.
    void appendBytes(const void* items, uint32_t count);

    LPITEMIDLIST m_list;
};

} // namespace win32
} // namespace kivo
