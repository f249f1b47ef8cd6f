// Lists the items of one folder of the shell namespace, hidden ones too. The
// cursor is itself a shell item that each move points at the next listed
// item. At the namespace root Computer comes first and Network second, each
// when the root holds it, then the rest in the shell's order; items the
// shell reports nothing about are skipped.
#pragma once

#include "kivo/IFileObjectCursor.h"
#include "kivo/P.h"
#include "kivo/win32/CShellFileObject.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>

namespace kivo {

class IArray;
class IURI;

namespace win32 {

class CShellFolderCursor : public CShellFileObject, public virtual IFileObjectCursor {
public:
    // A "file" or "shellid" folder URI; any other scheme raises
    // CURITypeNotSupportedError, a folder that cannot be bound or listed CError.
    explicit CShellFolderCursor(const IURI* folder);
    ~CShellFolderCursor() override;
    CShellFolderCursor(const CShellFolderCursor&) = delete;
    CShellFolderCursor& operator=(const CShellFolderCursor&) = delete;

    static P<CShellFolderCursor> create(const IURI* folder);

    // The whole folder is read on the first move.
    bool next() override;
    // A cursor over the current item; CError "Error binding to shell
    // folder." for an item that is no folder, CInvalidObjectStateError
    // before the first successful move.
    P<IFileObjectCursor> createSubFolderCursor() override;

private:
    void load();

    // Null when the folder has nothing to enumerate.
    IEnumIDList* m_enumerator;
    int32_t m_nextIndex;
    bool m_loaded;
    P<IArray> m_items;
    P<IArray> m_specialFolders;
};

} // namespace win32
} // namespace kivo
