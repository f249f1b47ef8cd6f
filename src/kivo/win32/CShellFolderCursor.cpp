/*
 * Lists a shell folder in two stages. The constructor turns the folder URI into an item-id list,
 * binds it and opens an enumerator; the first next() has load() drain that enumerator into
 * m_items, and m_nextIndex then steps through the array while setItem() points the cursor at each
 * child. load() compares each child's shellid URI with those of Computer and Network to bring
 * these two to the front.
 */
#include "kivo/win32/CShellFolderCursor.h"

#include "kivo/CArray.h"
#include "kivo/CException.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/Cast.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/CShellFolder.h"
#include "kivo/win32/ShellIdURI.h"

#include <vector>

namespace kivo {
namespace win32 {

namespace {

constexpr DWORD kListedItems = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

P<CItemIDList> folderListOf(const IURI* folder) {
    if (folder && folder->hasScheme(String("file")))
        return CFileSystem::itemIDListFromPath(toNativePath(folder, false));
    if (folder && folder->hasScheme(String("shellid")))
        return parseShellIdURI(folder);
    throw CURITypeNotSupportedError(folder);
}

} // namespace

CShellFolderCursor::CShellFolderCursor(const IURI* folder)
    : CShellFileObject(nullptr, nullptr),
      m_enumerator(nullptr),
      m_nextIndex(0),
      m_loaded(false),
      m_items(createArray()),
      m_specialFolders(createArray()) {
    // The order here is the order of the slots in load(): Computer before Network. A folder the
    // shell has no URI for gets no slot.
    for (int32_t csidl : {CSIDL_DRIVES, CSIDL_NETWORK}) {
        if (P<IURI> special = CFileSystem::getSpecialFolderShellIdURI(csidl))
            m_specialFolders->add(special.get());
    }
    m_parent = CShellFolder::create(*folderListOf(folder));
    m_enumerator = m_parent->enumObjects(nullptr, kListedItems);
}

CShellFolderCursor::~CShellFolderCursor() {
    if (m_enumerator)
        m_enumerator->Release();
}

P<CShellFolderCursor> CShellFolderCursor::create(const IURI* folder) {
    return make<CShellFolderCursor>(folder);
}

bool CShellFolderCursor::next() {
    if (!m_enumerator)
        return false;
    if (!m_loaded)
        load();
    // The index moves on before setItem() is tried, so an item that fails is passed over and never
    // tried again.
    while (m_nextIndex < m_items->getCount()) {
        CItemIDList* child = cast<CItemIDList>(m_items->get(m_nextIndex++));
        try {
            if (child && setItem(m_parent.get(), *child))
                return true;
        } catch (const CException&) {
            // An item the shell cannot describe is left out.
        }
    }
    return false;
}

P<IFileObjectCursor> CShellFolderCursor::createSubFolderCursor() {
    requireItem();
    return create(getURI().get());
}

void CShellFolderCursor::load() {
    // One slot per special folder, so that they lead in their own order.
    std::vector<P<CItemIDList>> slots(static_cast<size_t>(m_specialFolders->getCount()));
    std::vector<String> specialTexts;
    for (int32_t i = 0; i < m_specialFolders->getCount(); ++i)
        specialTexts.push_back(cast<IURI>(m_specialFolders->get(i))->toASCIIString());
    m_nextIndex = 0;

    LPITEMIDLIST item = nullptr;
    while (m_enumerator->Next(1, &item, nullptr) == S_OK && item) {
        // The wrapper takes the shell's list over, so nothing is freed by hand in this loop.
        P<CItemIDList> child = CItemIDList::create(item, false);
        item = nullptr;
        String text = createShellIdURI(child.get(), true)->toASCIIString();
        bool placed = false;
        for (size_t i = 0; i < specialTexts.size() && !placed; ++i) {
            // A slot holds the first match only; a second item with the same URI is listed among
            // the ordinary ones.
            if (!slots[i] && text->equalsIgnoreCase(*specialTexts[i])) {
                slots[i] = child;
                placed = true;
            }
        }
        if (!placed)
            m_items->add(child.get());
    }
    m_loaded = true;
    // Runs from the last slot to the first because each insert goes to position 0: Network goes
    // in, then Computer pushes it to second place.
    for (size_t i = slots.size(); i-- > 0;) {
        if (slots[i])
            m_items->insert(0, slots[i].get());
    }
}

} // namespace win32
} // namespace kivo
