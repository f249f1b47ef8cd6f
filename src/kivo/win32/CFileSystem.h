// The Windows disk and shell-namespace file system: serves "file" and
// "shellid" URIs. It copies, deletes and creates on the disk through native
// paths of the global path converter.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileSystem.h"
#include "kivo/P.h"

#include <windows.h>

namespace kivo {

class IPathes;

namespace win32 {

class CFileSystem : public CObject, public virtual IFileSystem {
public:
    CFileSystem();
    // Stops every copy with progress that still runs.
    ~CFileSystem() override;
    static P<CFileSystem> create();

    // "file" and "shellid" URIs.
    bool supportsURI(const IURI* uri) override;
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    P<IFileObject> createFileObject(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    // Between two "file" URIs only; a copy the listener stops leaves no target.
    void copyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyFileProgessListener* listener) override;
    // "file" URIs and URIs without scheme; a read-only file is deleted too.
    bool deleteFile(const IURI* uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI* uri, bool toRecycleBin) override;
    // Links inside the tree are removed, never followed.
    bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) override;
    // False only for the root of a drive that does not exist.
    bool createFolder(const IURI* uri, bool failIfExists) override;

private:
    bool deleteFileAtPath(const String& path);
    bool removeFolderAtPath(const String& path);
    bool deleteFolderTreeAtPath(const String& path);
    bool shellDeleteUndoable(const IURI* uri);
    static DWORD CALLBACK copyProgressRoutine(LARGE_INTEGER totalSize, LARGE_INTEGER totalDone,
                                              LARGE_INTEGER streamSize, LARGE_INTEGER streamDone,
                                              DWORD streamNumber, DWORD reason, HANDLE source,
                                              HANDLE target, LPVOID context);

    P<IPathes> m_pathes;
    // The cancel flag of every copy with progress; set once, by the destructor.
    BOOL m_copyCancel;
};

} // namespace win32
} // namespace kivo
