// The Windows-only services of the system hub.
#pragma once

#include "kivo/ISystem.h"

#include <shlobj.h>

namespace kivo {
namespace win32 {

class IWin32System : public virtual ISystem {
public:
    // Shell item-id lists. Lists handed out live in shell memory and belong
    // to the caller (freeShellMemory); interfaces handed out carry one
    // reference. A failing shell call gives null; a null list counts as the
    // empty one, the desktop.
    // A new list of every item but the last; last, when given, receives a
    // new one-item list of the last item.
    virtual LPITEMIDLIST splitIDList(LPCITEMIDLIST list, LPITEMIDLIST* last) = 0;
    // The parent folder as iid; last as in splitIDList, cleared on failure.
    virtual void* bindToParent(LPCITEMIDLIST list, REFIID iid, LPITEMIDLIST* last) = 0;
    // The item as iid; the empty list gives the desktop folder itself.
    virtual void* bindToObject(LPCITEMIDLIST list, REFIID iid) = 0;
    virtual void* getUIObjectOf(LPCITEMIDLIST list, REFIID iid, HWND owner) = 0;
    // The target of a shell link; for an item that is no link a copy of
    // list when copyWhenNoLink is set, else null.
    virtual LPITEMIDLIST resolveShellLink(LPCITEMIDLIST list, bool copyWhenNoLink) = 0;
    virtual IShellFolder* getDesktopFolder() = 0;
    // The native path, a folder's ending with "\"; the null string for an
    // item without one.
    virtual String getPathFromIDList(LPCITEMIDLIST list, bool resolveLinks) = 0;
    // The "file" URI of getPathFromIDList.
    virtual P<IURI> getURIFromIDList(LPCITEMIDLIST list, bool resolveLinks) = 0;
    virtual LPITEMIDLIST cloneIDList(LPCITEMIDLIST list) = 0;
    virtual void freeShellMemory(void* memory) = 0;
    virtual void* allocShellMemory(size_t byteCount) = 0;
    // A "file" folder URI for a special folder on disk, a "shellid" one for
    // a virtual folder; null when the shell has no such folder.
    virtual P<IURI> getSpecialFolderURI(int32_t csidl) = 0;

    // The item of the URI is a recycle bin.
    virtual bool isRecycleBin(const IURI* uri) = 0;
};

} // namespace win32
} // namespace kivo
