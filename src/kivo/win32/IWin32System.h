// The Windows-only services of the system hub.
#pragma once

#include "kivo/ISystem.h"

#include <shlobj.h>

namespace kivo {
namespace win32 {

class IWin32System : public virtual ISystem {
public:
    // A library's DllGetVersion as major << 16 | minor; 0 when the library
    // or its version function is missing.
    virtual int32_t getDllVersion(const String& library) = 0;
    // Asked once and kept; a library without a version counts as 4.0.
    virtual int32_t getShell32Version() = 0;
    virtual int32_t getShlwapiVersion() = 0;
    virtual int32_t getComctl32Version() = 0;
    virtual bool isShell32VersionAtLeast(int32_t major, int32_t minor) = 0;
    virtual bool isShlwapiVersionAtLeast(int32_t major, int32_t minor) = 0;
    virtual bool isComctl32VersionAtLeast(int32_t major, int32_t minor) = 0;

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
    // The desktop as a shell folder (the hub's getDesktopFolder names the
    // desktop's folder on disk).
    virtual IShellFolder* getDesktopShellFolder() = 0;
    // The native path, a folder's ending with "\"; the null string for an
    // item without one.
    virtual String getPathFromIDList(LPCITEMIDLIST list, bool resolveLinks) = 0;
    // The "file" URI of getPathFromIDList.
    virtual P<IURI> getURIFromIDList(LPCITEMIDLIST list, bool resolveLinks) = 0;
    virtual LPITEMIDLIST cloneIDList(LPCITEMIDLIST list) = 0;
    virtual void freeShellMemory(void* memory) = 0;
    virtual void* allocShellMemory(size_t byteCount) = 0;

    // The running release, as GetVersionExW reports it.
    virtual bool isWinNT() = 0;
    virtual bool isWin98OrLater() = 0;
    virtual bool isWinMeOrLater() = 0;
    virtual bool isWin2000OrLater() = 0;
    // NT 5.1 or 5.2.
    virtual bool isWinXP() = 0;
    virtual bool isWinXPOrLater() = 0;
    virtual bool isWinVistaOrLater() = 0;
    virtual bool isWin7OrLater() = 0;
    virtual bool isWin8OrLater() = 0;

    // A "file" folder URI for a special folder on disk, a "shellid" one for
    // a virtual folder; null when the shell has no such folder.
    virtual P<IURI> getSpecialFolderURI(int32_t csidl) = 0;

    // The item of the URI is a recycle bin.
    virtual bool isRecycleBin(const IURI* uri) = 0;
};

} // namespace win32
} // namespace kivo
