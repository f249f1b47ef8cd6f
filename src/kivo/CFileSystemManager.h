// The global file-system manager. Each request goes to the first registered
// file system that serves its URI, in a fixed order per operation: from the
// last registered for lookups, copies and item queries, from the first for
// file information, the virtual-URI test, deletes and folder creation; the
// volume-id and root enumerations merge every file system's answer. A file
// copy that the target's file system cannot make goes through the stream
// manager instead. Every walk holds the re-entrant mutex, through the call
// it makes.
//
// The manager is the one volume listener of its file systems, registered
// with each of them exactly while it has listeners of its own, and passes
// their events on as their source.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/TFrailArray.h"

#include <vector>

namespace kivo {

class CFileSystemManager : public CObject,
                           public virtual IFileSystemManager,
                           public virtual IFileSystemVolumeListener {
public:
    CFileSystemManager();
    // Withdraws itself from every file system, which may outlive it.
    ~CFileSystemManager() override;

    CFileSystemManager(const CFileSystemManager&) = delete;
    CFileSystemManager& operator=(const CFileSystemManager&) = delete;

    bool supportsURI(const IURI* uri) override;
    bool isVolumeID(const String& id) override;
    P<IFileSystemVolume> getVolumeFromURI(const IURI* uri) override;
    P<IFileSystemVolume> getVolume(const String& id) override;
    // Duplicates stay: a file system registered twice answers twice.
    P<IConstEnum> getVolumeIDEnum(const String& scheme) override;
    void addVolumeListener(IFileSystemVolumeListener* listener) override;
    void addOwnedVolumeListener(IFileSystemVolumeListener* listener) override;
    void removeVolumeListener(IFileSystemVolumeListener* listener) override;
    uint64_t getAvailableSpaceInFolder(const IURI* folder) override;
    P<IConstEnum> createRootURIEnum() override;
    P<IConstEnum> createTraceFromRootEnum(const IURI* uri) override;
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    P<IFileObjectCursor> createVirtualFolderContentsCursor(const IURI* folder) override;
    bool isVirtualURI(const IURI* uri) override;
    P<IFileObject> createFileObject(const IURI* uri) override;
    // Null: the manager has no icon and no streams of its own.
    P<IURI> getIconURI() override;
    P<IStreamFactory> createStreamFactory(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    // Once the target's stream is open, a failure removes the target again,
    // so that no partly written file is left.
    void copyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyFileProgressListener* listener) override;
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
    P<IFileTimes> getFileTimes(const IURI* uri) override;
    bool fileExists(const IURI* uri) override;
    bool folderExists(const IURI* uri) override;
    void moveFileWithProgress(const IURI* source, const IURI* target, bool overwrite,
                              ICopyFileProgressListener* listener) override;
    void moveFile(const IURI* source, const IURI* target, bool overwrite) override;
    // Copies the tree, then sends the source to the recycle bin. A target
    // that is the source, lies inside it or holds it is refused before
    // anything is deleted.
    void moveFolder(const IURI* source, const IURI* target, bool overwrite) override;

    // Passed on to the manager's listeners, the last added first, with the
    // manager as the source.
    void onVolumeAdded(IFileSystem* source, const IURI* volumeRoot) override;
    void onVolumeRemoved(IFileSystem* source, const IURI* volumeRoot) override;

    // The registered file systems, first registered first.
    std::vector<P<IFileSystem>> getFileSystems() const;

private:
    enum class Order { LastFirst, FirstFirst };

    // The first file system, in order, for which ask answers true, or null;
    // the caller holds the mutex.
    template <class Ask>
    P<IFileSystem> firstAnswering(Order order, Ask&& ask) const;
    // The first file system in order that serves uri, or null.
    P<IFileSystem> findServing(const IURI* uri, Order order) const;
    // The same; none raises CURITypeNotSupportedError.
    P<IFileSystem> requireServing(const IURI* uri, Order order) const;
    // Every file system in order; the caller holds the mutex.
    template <class Visit>
    void forEachFileSystem(Order order, Visit&& visit) const;
    void addListenerEntry(IFileSystemVolumeListener* listener, bool owned);
    bool copyFolderTree(const IURI* source, const IURI* target, bool overwrite);

    CMutexHolder m_mutex;
    P<IArray> m_fileSystems;
    TFrailArray<IFileSystemVolumeListener> m_volumeListeners;
};

} // namespace kivo
