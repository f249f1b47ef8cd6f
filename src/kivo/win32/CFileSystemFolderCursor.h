// Lists the items of one disk folder, in the order the system's file search
// returns them, without "." and "..". The cursor is the file object of the
// entry it stands on and answers from that entry as the disk file object
// does, but builds each item's URI against the folder's and looks up no type
// name. A folder that does not exist, or a pattern that matches nothing,
// gives an empty cursor.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CURI.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <cstdint>

namespace kivo {

class IURI;

namespace win32 {

class CFileSystemFolderCursor : public CObject, public virtual IFileObjectCursor {
public:
    // Items resolve against folder, so it is expected in folder form. An
    // empty pattern lists every item; a pattern holding "\", "/" or ":", or
    // made of dots alone, would name another folder and raises CInvalidArgError.
    CFileSystemFolderCursor(const IURI* folder, const String& pattern);
    ~CFileSystemFolderCursor() override;
    static P<CFileSystemFolderCursor> create(const IURI* folder, const String& pattern);

    bool next() override;
    // A cursor over every item of the current folder; CError on a file.
    P<IFileObjectCursor> createSubFolderCursor() override;

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    String getName() override;
    uint64_t getSize() override;
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    void setCreatedTimeMicros(int64_t micros) override;
    uint32_t getAttributes() override;
    void setAttributes(uint32_t attributes) override;
    // Built on every call; a folder's ends with "/".
    P<IURI> getURI() override;
    // Asks the shell on every call; null when it has no icon.
    P<IURI> getIconURI(bool open) override;
    // Always the null string.
    String getTypeName() override;

private:
    void advance();
    void skipDotEntries();

    CURI m_folderURI;
    WIN32_FIND_DATAW m_findData;
    HANDLE m_findHandle;
    bool m_beforeFirst;
    P<IURI> m_openIconURI;
    P<IURI> m_iconURI;
};

} // namespace win32
} // namespace kivo
