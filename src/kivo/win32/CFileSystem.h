// The Windows disk and shell-namespace file system: serves "file" and
// "shellid" URIs.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileSystem.h"
#include "kivo/P.h"

namespace kivo {
namespace win32 {

class CFileSystem : public CObject, public virtual IFileSystem {
public:
    CFileSystem();
    static P<CFileSystem> create();

    // "file" and "shellid" URIs.
    bool supportsURI(const IURI* uri) override;
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    P<IFileObject> createFileObject(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    void copyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyFileProgessListener* listener) override;
    bool deleteFile(const IURI* uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI* uri, bool toRecycleBin) override;
    bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) override;
    bool createFolder(const IURI* uri, bool failIfExists) override;
};

} // namespace win32
} // namespace kivo
