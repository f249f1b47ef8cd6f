// A shell folder of the test's own, bound in place of a real one, for items
// the running shell never reports: browsable folders, items without any of
// the asked attributes, names that cannot be read. Like Wine's shell, it
// answers attribute bits beyond the asked mask.
#pragma once

#include "kivo/win32/BindToShellFolderFunction.h"
#include "kivo/win32/ItemIDBytes.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace kivo {
namespace test {

// One entry of the fake folder. The id bytes are what an item list is matched against, and each
// empty text makes just the name request it belongs to fail.
struct FakeItem {
    ItemData id;
    ULONG attributes;
    std::wstring inFolderName;  // empty: SHGDN_INFOLDER fails
    std::wstring parsingName;   // SHGDN_INFOLDER | SHGDN_FORPARSING; empty: fails
    std::wstring path;          // SHGDN_FORPARSING; empty: fails
    bool attributesFail = false;
};

// Bits outside every mask the library asks with, as Wine adds them.
constexpr ULONG kUnaskedBits = 0x177;

// Lives on the heap and deletes itself when its last reference goes. It starts with a count of 1,
// which belongs to whoever receives it, and copies the items so that it does not depend on the
// folder.
class FakeEnumIDList : public IEnumIDList {
public:
    explicit FakeEnumIDList(const std::vector<FakeItem>& items) : m_items(items) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IEnumIDList) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone after the delete.
        ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, LPITEMIDLIST* items, ULONG* fetched) override {
        if (fetched)
            *fetched = 0;
        // Items are handed out one at a time only; a request for several gets the same S_FALSE as
        // the end of the list.
        if (wanted != 1 || m_next >= m_items.size())
            return S_FALSE;
        std::vector<uint8_t> bytes = itemIDListBytes({m_items[m_next++].id});
        // Allocated with CoTaskMemAlloc, because the receiver of a shell item list owns it and
        // frees it with the matching CoTaskMemFree.
        void* list = CoTaskMemAlloc(bytes.size());
        memcpy(list, bytes.data(), bytes.size());
        items[0] = static_cast<LPITEMIDLIST>(list);
        if (fetched)
            *fetched = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_next = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumIDList** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }

private:
    std::vector<FakeItem> m_items;
    size_t m_next = 0;
    ULONG m_count = 1;
};

class FakeShellFolder : public IShellFolder {
public:
    explicit FakeShellFolder(std::vector<FakeItem> items, bool hasEnumerator = true)
        : m_items(std::move(items)), m_hasEnumerator(hasEnumerator) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IShellFolder) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack; the count only shows that references come back.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_count; }
    // Leaves out the initial count of 1, so 0 means that every reference taken has been released.
    ULONG references() const { return m_count - 1; }

    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, LPBC, LPOLESTR, ULONG*, LPITEMIDLIST* list, ULONG*) override {
        *list = nullptr;
        return E_NOTIMPL;
    }
    // S_FALSE with a null enumerator still passes SUCCEEDED, so a caller has to look at the
    // pointer too. This is the case hasEnumerator = false sets up.
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList** enumerator) override {
        if (!m_hasEnumerator) {
            *enumerator = nullptr;
            return S_FALSE;
        }
        *enumerator = new FakeEnumIDList(m_items);
        // The enumerator's initial count goes to the caller, so no further AddRef is needed.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BindToObject(LPCITEMIDLIST, LPBC, REFIID, void** object) override {
        *object = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(LPCITEMIDLIST, LPBC, REFIID, void** object) override {
        *object = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, LPCITEMIDLIST, LPCITEMIDLIST) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void** object) override {
        *object = nullptr;
        return E_NOTIMPL;
    }
    // Answers for exactly one known item. The asked mask coming in is ignored: an item with
    // attributes 0 still reports 0x177, so a caller that forgets to mask the answer sees bits it
    // never asked for.
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT count, LPCITEMIDLIST* items, SFGAOF* inOut) override {
        const FakeItem* item = count == 1 ? find(items[0]) : nullptr;
        if (!item || item->attributesFail)
            return E_FAIL;
        *inOut = item->attributes | kUnaskedBits;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, LPCITEMIDLIST*, REFIID, UINT*, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(LPCITEMIDLIST list, SHGDNF flags, STRRET* name) override {
        const FakeItem* item = find(list);
        if (!item)
            return E_FAIL;
        const std::wstring* text = nullptr;
        // The flags are compared as a whole, not bit by bit. Any combination other than these
        // three leaves the text null and fails.
        if (flags == SHGDN_INFOLDER)
            text = &item->inFolderName;
        else if (flags == (SHGDN_INFOLDER | SHGDN_FORPARSING))
            text = &item->parsingName;
        else if (flags == SHGDN_FORPARSING)
            text = &item->path;
        if (!text || text->empty())
            return E_FAIL;
        // Counts the terminating null as well: a name of three characters takes (3 + 1) * 2 = 8
        // bytes.
        size_t bytes = (text->size() + 1) * sizeof(wchar_t);
        name->uType = STRRET_WSTR;
        // With STRRET_WSTR the string belongs to the caller, who frees it, so it must be a
        // CoTaskMemAlloc copy and never a pointer into the item.
        name->pOleStr = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        memcpy(name->pOleStr, text->c_str(), bytes);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, LPCITEMIDLIST, LPCOLESTR, SHGDNF, LPITEMIDLIST* list) override {
        if (list)
            *list = nullptr;
        return E_NOTIMPL;
    }

private:
    // Matches only a list of exactly one item with the same bytes; an empty or deeper list finds
    // nothing. The result points into m_items and lives as long as the folder.
    const FakeItem* find(LPCITEMIDLIST list) const {
        std::vector<ItemData> ids = itemsOf(list);
        for (const FakeItem& item : m_items)
            if (ids.size() == 1 && ids[0] == item.id)
                return &item;
        return nullptr;
    }

    std::vector<FakeItem> m_items;
    bool m_hasEnumerator;
    ULONG m_count = 1;
};

// While it lives, binding the one-item list of folderId() hands out the
// fake folder; every other list binds as before. "shellid:/6b69766f/" names it.
class BoundFakeFolder {
public:
    // These four bytes are 6b 69 76 6f in hex, the digits in the shellid name above.
    static ItemData folderId() { return {'k', 'i', 'v', 'o'}; }

    // Both statics are filled before the function is swapped, since bind reads them as soon as it
    // can be called. The folder is only pointed to and has to outlive this object.
    explicit BoundFakeFolder(FakeShellFolder& folder) : m_saved(win32::bindToShellFolderFunction()) {
        s_folder = &folder;
        s_saved = m_saved;
        win32::bindToShellFolderFunction() = &bind;
    }
    // The earlier function is put back first, so nothing reaches bind once the folder pointer is
    // cleared.
    ~BoundFakeFolder() {
        win32::bindToShellFolderFunction() = m_saved;
        s_folder = nullptr;
    }
    BoundFakeFolder(const BoundFakeFolder&) = delete;
    BoundFakeFolder& operator=(const BoundFakeFolder&) = delete;

private:
    static HRESULT bind(IShellFolder* desktop, LPCITEMIDLIST list, IShellFolder** folder) {
        if (s_folder && itemsOf(list) == std::vector<ItemData>{folderId()}) {
            // The caller gets a reference of its own and has to release it; references() on the
            // folder shows whether it did.
            s_folder->AddRef();
            *folder = s_folder;
            return S_OK;
        }
        return s_saved(desktop, list, folder);
    }

    // Static because bind is called through a plain function pointer and has no object to ask. The
    // state is therefore shared, and only one folder can be bound at a time.
    static inline FakeShellFolder* s_folder = nullptr;
    static inline win32::BindToShellFolderFunction s_saved = nullptr;
    win32::BindToShellFolderFunction m_saved;
};

} // namespace test
} // namespace kivo
