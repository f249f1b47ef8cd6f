// One folder of the shell namespace, bound through the desktop folder. Child
// lists handed to it are one-item lists relative to the folder; its own list
// is absolute (null or empty: the desktop itself). Failures of the shell
// raise CError with fixed English texts.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/CItemIDList.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>

namespace kivo {

class IURI;

namespace win32 {

class CShellFolder : public CObject {
public:
    explicit CShellFolder(const CItemIDList& absoluteList);
    ~CShellFolder() override;
    CShellFolder(const CShellFolder&) = delete;
    CShellFolder& operator=(const CShellFolder&) = delete;

    static P<CShellFolder> create(const CItemIDList& absoluteList);

    // The caller owns the enumerator's reference; null when the folder has
    // nothing to enumerate.
    IEnumIDList* enumObjects(HWND owner, DWORD flags);
    // The SFGAO bits the shell answers for the child when asked for mask;
    // only the bits of mask are sure to be meaningful.
    ULONG getAttributesOf(const CItemIDList& child, ULONG mask);
    String getDisplayNameOf(const CItemIDList& child, DWORD flags);
    const CItemIDList& getItemIDList() const;

    // True when the child's icon extractor names an icon file; otherwise the
    // null string and -1.
    bool getIconLocation(const CItemIDList& child, bool open, String& location, int32_t& index);
    // The child's small icon: file information, the folder's icon index, the
    // extractor's icon file, in that order; null when none answers.
    P<IURI> getIconURI(const CItemIDList& child, bool open);
    // The small icon of an absolute list through the shell's file
    // information, or null.
    static P<IURI> getIconURIFromFileInfo(const CItemIDList& absoluteList, bool open);
    // The child's index in the system image list, or -1.
    int32_t getIconIndex(const CItemIDList& child, bool open);
    // The null string when the shell has none.
    String getTypeName(const CItemIDList& child);

    // The list the folder parses from a path or name, relative to the folder
    // (absolute for the desktop). A refused name with the "\\?\" prefix is
    // tried once more without it.
    P<CItemIDList> parseDisplayName(HWND owner, const String& name);

private:
    // The folder's list followed by the child's item id.
    CItemIDList absoluteListOf(const CItemIDList& child) const;

    CItemIDList m_list;
    IShellFolder* m_folder;
};

} // namespace win32
} // namespace kivo
