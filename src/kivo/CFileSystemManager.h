// The global file-system manager. Each request goes to the first registered
// file system that serves its URI, in a fixed order per operation: from the
// last registered for lookups, copies and item queries, from the first for
// file information, deletes and folder creation. A file copy that the
// target's file system cannot make goes through the stream manager instead.
// Every walk holds the re-entrant mutex, through the call it makes.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/TCleaningSimpleArray.h"

#include <vector>

namespace kivo {

class CFileSystemManager : public CObject, public virtual IFileSystemManager {
public:
    CFileSystemManager();
    ~CFileSystemManager() override;

    CFileSystemManager(const CFileSystemManager&) = delete;
    CFileSystemManager& operator=(const CFileSystemManager&) = delete;

    bool supportsURI(const IURI* uri) override;
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    P<IFileObject> createFileObject(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    void copyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyFileProgessListener* listener) override;
    // False when no file system serves the URI.
    bool deleteFile(const IURI* uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI* uri, bool toRecycleBin) override;
    bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) override;
    bool createFolder(const IURI* uri, bool failIfExists) override;

    // A file system added twice is asked twice.
    void addFileSystem(IFileSystem* fileSystem) override;
    // Removes its first registration; an unknown one changes nothing.
    void removeFileSystem(IFileSystem* fileSystem) override;
    uint64_t getFileSize(const IURI* uri) override;
    bool fileExists(const IURI* uri) override;
    bool folderExists(const IURI* uri) override;
    void moveFileWithProgress(const IURI* source, const IURI* target, bool overwrite,
                              ICopyFileProgessListener* listener) override;
    void moveFile(const IURI* source, const IURI* target, bool overwrite) override;
    // Copies the tree, then sends the source to the recycle bin. A target
    // that is the source, lies inside it or holds it is refused before
    // anything is deleted.
    void moveFolder(const IURI* source, const IURI* target, bool overwrite) override;

    // The registered file systems, first registered first.
    std::vector<P<IFileSystem>> getFileSystems() const;

private:
    enum class Order { LastFirst, FirstFirst };

    // The file system that serves uri, or null; the caller holds the mutex.
    P<IFileSystem> servingFileSystem(const IURI* uri, Order order) const;
    // As servingFileSystem, but none raises CURITypeNotSupportedError.
    P<IFileSystem> requireServingFileSystem(const IURI* uri, Order order) const;
    // The item, or null for any CError while it is made.
    P<IFileObject> tryCreateFileObject(const IURI* uri);
    bool copyFolderTree(const IURI* source, const IURI* target, bool overwrite);

    CMutexHolder m_mutex;
    P<TCleaningSimpleArray<P<IFileSystem>>> m_fileSystems;
};

} // namespace kivo
