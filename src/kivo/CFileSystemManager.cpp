/*
 * Routes file requests to the registered file systems and builds copies and moves of files and
 * folders on top of them. Nearly every routed call locks the mutex, walks the list through
 * firstAnswering and calls the chosen file system while still holding the lock. Moves are a copy
 * followed by a delete of the source, and the folder copy calls itself for subfolders. These
 * larger operations call the manager's own public methods, which lock again on the same thread, so
 * the mutex has to stay re-entrant. Volume events travel the other way, from the file systems
 * through the manager to its listeners.
 */
#include "kivo/CFileSystemManager.h"

#include "kivo/CArray.h"
#include "kivo/CConstArray.h"
#include "kivo/CError.h"
#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CFileTimes.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidVolumeIDError.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/Cast.h"
#include "kivo/CopyStreamWithProgress.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IConstArray.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IFileTimes.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/IPathes.h"
#include "kivo/IStreamFactory.h"
#include "kivo/IStreamManager.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/IURI.h"
#include "kivo/TryCreateFileObject.h"

namespace kivo {

namespace {

// Null and empty URIs fail both this test and isFolderURI, so neither is the negation of the
// other. Callers rely on the null check before they use the URI.
bool isFileURI(const IURI* uri) {
    return uri && !uri->isEmpty() && !uri->isFolder();
}

bool isFolderURI(const IURI* uri) {
    return uri && !uri->isEmpty() && uri->isFolder();
}

// A localised message with "%SRC%" and "%DEST%" filled from two URIs.
String movedMessage(const char* key, const char* defaultText, const IURI* source, const IURI* target) {
    // Both URIs are dereferenced here, so callers must have passed them through isFileURI or
    // isFolderURI first.
    return localize(String(key), String(defaultText))
        .replace(String("%SRC%"), source->toString())
        .replace(String("%DEST%"), target->toString());
}

// Appends the rest of elements; a file system that wrongly answers null
// adds nothing.
void appendAll(IConstArray& array, const P<IConstEnum>& elements) {
    if (!elements)
        return;
    while (elements->hasMore())
        array.add(elements->next().get());
}

// Tidying up after a failed copy: the first error is the one to report.
void closeQuietly(IStreamBase& stream) {
    try {
        stream.close();
    } catch (...) {
    }
}

} // namespace

// The list is created once and never replaced, which is why the other methods use it without a
// null check.
CFileSystemManager::CFileSystemManager() : m_fileSystems(createArray()) {}

CFileSystemManager::~CFileSystemManager() {
    // Withdraws without looking at the listener count, so this also runs when the manager has no
    // listeners left. The try block sits inside the visit, so a file system that throws does not
    // end the walk.
    forEachFileSystem(Order::FirstFirst, [this](IFileSystem& fileSystem) {
        // Nothing may leave a destructor; the others must still forget it.
        try {
            fileSystem.removeVolumeListener(this);
        } catch (...) {
        }
    });
}

template <class Ask>
P<IFileSystem> CFileSystemManager::firstAnswering(Order order, Ask&& ask) const {
    // The count is taken once, so file systems added during the walk do not lengthen it. With
    // three entries LastFirst visits 2, 1, 0; if the first one asked shrinks the list to one
    // entry, index 1 is skipped and index 0 is still asked.
    int32_t count = m_fileSystems->getCount();
    for (int32_t step = 0; step < count; ++step) {
        int32_t index = order == Order::LastFirst ? count - 1 - step : step;
        // A file system asked may have changed the list on this thread.
        if (index >= m_fileSystems->getCount())
            continue;
        // This reference keeps the file system alive while it is asked, even if it removes itself
        // from the list meanwhile. An entry that the cast turns into null is passed over.
        P<IFileSystem> fileSystem(cast<IFileSystem>(m_fileSystems->get(index)));
        if (fileSystem && ask(*fileSystem))
            return fileSystem;
    }
    return nullptr;
}

template <class Visit>
void CFileSystemManager::forEachFileSystem(Order order, Visit&& visit) const {
    firstAnswering(order, [&](IFileSystem& fileSystem) {
        // Answering false each time keeps firstAnswering going to the end of the list; its null
        // result is dropped.
        visit(fileSystem);
        return false;
    });
}

// The order matters when several file systems serve one URI: with A registered before B and both
// serving it, LastFirst gives B and FirstFirst gives A.
P<IFileSystem> CFileSystemManager::findServing(const IURI* uri, Order order) const {
    return firstAnswering(order, [uri](IFileSystem& candidate) { return candidate.supportsURI(uri); });
}

// Never returns null, so callers can call through the result directly. Operations that should
// report an unserved URI as false use findServing instead.
P<IFileSystem> CFileSystemManager::requireServing(const IURI* uri, Order order) const {
    P<IFileSystem> fileSystem = findServing(uri, order);
    if (!fileSystem)
        throw CURITypeNotSupportedError(uri);
    return fileSystem;
}

bool CFileSystemManager::supportsURI(const IURI* uri) {
    CLock lock(m_mutex);
    return findServing(uri, Order::LastFirst) != nullptr;
}

bool CFileSystemManager::isVolumeID(const String& id) {
    CLock lock(m_mutex);
    return firstAnswering(Order::LastFirst, [&id](IFileSystem& fileSystem) { return fileSystem.isVolumeID(id); }) !=
           nullptr;
}

P<IFileSystemVolume> CFileSystemManager::getVolumeFromURI(const IURI* uri) {
    CLock lock(m_mutex);
    return requireServing(uri, Order::LastFirst)->getVolumeFromURI(uri);
}

P<IFileSystemVolume> CFileSystemManager::getVolume(const String& id) {
    CLock lock(m_mutex);
    // The id is matched by isVolumeID alone, and the file system that accepts it is then asked for
    // the volume. An id that none accepts raises CInvalidVolumeIDError.
    P<IFileSystem> fileSystem =
        firstAnswering(Order::LastFirst, [&id](IFileSystem& candidate) { return candidate.isVolumeID(id); });
    if (!fileSystem)
        throw CInvalidVolumeIDError(id);
    return fileSystem->getVolume(id);
}

P<IConstEnum> CFileSystemManager::getVolumeIDEnum(const String& scheme) {
    CLock lock(m_mutex);
    // The answers are gathered into an array while the lock is held, so the walk over the file
    // systems is over before the caller sees the enumeration.
    P<IConstArray> ids = createConstArray();
    forEachFileSystem(Order::FirstFirst,
                      [&](IFileSystem& fileSystem) { appendAll(*ids, fileSystem.getVolumeIDEnum(scheme)); });
    return enumerateArray(ids);
}

void CFileSystemManager::addListenerEntry(IFileSystemVolumeListener* listener, bool owned) {
    CLock lock(m_mutex);
    if (owned)
        m_volumeListeners.addOwned(listener);
    else
        m_volumeListeners.add(listener);
    // Only the step from no listener to one registers the manager with the file systems; a second
    // listener must not register it again. The listener is stored first, so an event raised during
    // registration already reaches it.
    if (m_volumeListeners.getCount() == 1)
        forEachFileSystem(Order::LastFirst, [this](IFileSystem& fileSystem) { fileSystem.addVolumeListener(this); });
}

void CFileSystemManager::addVolumeListener(IFileSystemVolumeListener* listener) {
    addListenerEntry(listener, false);
}

void CFileSystemManager::addOwnedVolumeListener(IFileSystemVolumeListener* listener) {
    addListenerEntry(listener, true);
}

void CFileSystemManager::removeVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.remove(listener);
    // Checked after the removal, so the manager withdraws only once no listener remains. With two
    // listeners, the first removal leaves the count at 1 and the file systems untouched.
    if (m_volumeListeners.getCount() == 0)
        forEachFileSystem(Order::LastFirst,
                          [this](IFileSystem& fileSystem) { fileSystem.removeVolumeListener(this); });
}

// Told from a copy of the list: the mutex is re-entrant, so a listener may
// remove itself or others on this thread while the rest are told.
void CFileSystemManager::onVolumeAdded(IFileSystem*, const IURI* volumeRoot) {
    CLock lock(m_mutex);
    // Listeners run with the mutex held, so calls from other threads that need it wait until the
    // last listener has returned.
    for (const P<IFileSystemVolumeListener>& listener : m_volumeListeners.snapshotFromLast())
        listener->onVolumeAdded(this, volumeRoot);
}

void CFileSystemManager::onVolumeRemoved(IFileSystem*, const IURI* volumeRoot) {
    CLock lock(m_mutex);
    for (const P<IFileSystemVolumeListener>& listener : m_volumeListeners.snapshotFromLast())
        listener->onVolumeRemoved(this, volumeRoot);
}

uint64_t CFileSystemManager::getAvailableSpaceInFolder(const IURI* folder) {
    CLock lock(m_mutex);
    return requireServing(folder, Order::LastFirst)->getAvailableSpaceInFolder(folder);
}

P<IConstEnum> CFileSystemManager::createRootURIEnum() {
    CLock lock(m_mutex);
    P<IConstArray> roots = createConstArray();
    forEachFileSystem(Order::FirstFirst, [&](IFileSystem& fileSystem) { appendAll(*roots, fileSystem.createRootURIEnum()); });
    return enumerateArray(roots);
}

P<IConstEnum> CFileSystemManager::createTraceFromRootEnum(const IURI* uri) {
    CLock lock(m_mutex);
    return requireServing(uri, Order::LastFirst)->createTraceFromRootEnum(uri);
}

P<IFileObjectCursor> CFileSystemManager::createFolderContentsCursor(const IURI* folder, const String& pattern) {
    CLock lock(m_mutex);
    return requireServing(folder, Order::LastFirst)->createFolderContentsCursor(folder, pattern);
}

P<IFileObjectCursor> CFileSystemManager::createVirtualFolderContentsCursor(const IURI* folder) {
    CLock lock(m_mutex);
    return requireServing(folder, Order::LastFirst)->createVirtualFolderContentsCursor(folder);
}

bool CFileSystemManager::isVirtualURI(const IURI* uri) {
    CLock lock(m_mutex);
    return requireServing(uri, Order::FirstFirst)->isVirtualURI(uri);
}

P<IFileObject> CFileSystemManager::createFileObject(const IURI* uri) {
    CLock lock(m_mutex);
    return requireServing(uri, Order::LastFirst)->createFileObject(uri);
}

P<IURI> CFileSystemManager::getIconURI() {
    return nullptr;
}

P<IStreamFactory> CFileSystemManager::createStreamFactory(const IURI*) {
    return nullptr;
}

P<IFileInformation> CFileSystemManager::getFileInformation(const IURI* uri) {
    CLock lock(m_mutex);
    return requireServing(uri, Order::FirstFirst)->getFileInformation(uri);
}

void CFileSystemManager::copyFile(const IURI* source, const IURI* target, bool overwrite,
                                  ICopyFileProgressListener* listener) {
    // Both ends must be non-empty file URIs; this is settled before the lock is taken or anything
    // is touched.
    if (!isFileURI(source) || !isFileURI(target))
        throw CInvalidArgError(String(), String());
    bool completed;
    {
        CLock lock(m_mutex);
        // The target's file system gets the first try, whether or not it serves the source. Only
        // CMethodNotImplementedError leads on to the stream copy; any other error goes straight to
        // the caller.
        P<IFileSystem> fileSystem = findServing(target, Order::LastFirst);
        if (fileSystem) {
            try {
                fileSystem->copyFile(source, target, overwrite, listener);
                return;
            } catch (const CMethodNotImplementedError&) {
                // It cannot copy between these two; the bytes go through streams.
            }
        }
        // This check belongs to the stream path only, as a file system that copies by itself is
        // handed the overwrite flag.
        if (!overwrite && fileExists(target))
            throw CFileError(movedMessage("kivo.CFileSystemManager.CopyFile.Error.FileExists",
                                          "Error copying file '%SRC%' to '%DEST%'. The file already exists.", source,
                                          target),
                             nullptr);
        // A source that cannot be opened leaves an existing target untouched.
        P<IInStream> input = openInStream(*source, 1);
        P<IOutStream> output = openOutStream(*target, 0, 2, false);
        // Keeps a reference to the listener for as long as the copy runs.
        P<ICopyFileProgressListener> heldListener(listener);
        try {
            completed = copyStreamWithProgress(*input, *output, listener, 65536);
            // Closing is part of the guarded block, so an error while closing counts as a failed
            // copy and the target is removed.
            input->close();
            output->close();
        } catch (...) {
            // Both streams are closed before the delete, because an open handle can keep Windows
            // from deleting the file.
            closeQuietly(*input);
            closeQuietly(*output);
            try {
                deleteFile(target, false);
            } catch (...) {
            }
            // The inner handlers have ended by now, so this rethrows the error of the copy and not
            // one from the clean-up.
            throw;
        }
    }
    // Reached only after a stream copy that ended without an error. False means the copy stopped
    // early, so the partial target is deleted, and not into the recycle bin.
    if (!completed)
        deleteFile(target, false);
}

bool CFileSystemManager::deleteFile(const IURI* uri, bool toRecycleBin) {
    CLock lock(m_mutex);
    // An unserved URI gives false here instead of an exception, which also suits the clean-up
    // calls in copyFile.
    P<IFileSystem> fileSystem = findServing(uri, Order::FirstFirst);
    return fileSystem && fileSystem->deleteFile(uri, toRecycleBin);
}

bool CFileSystemManager::deleteFolder(const IURI* uri, bool toRecycleBin) {
    CLock lock(m_mutex);
    P<IFileSystem> fileSystem = findServing(uri, Order::FirstFirst);
    return fileSystem && fileSystem->deleteFolder(uri, toRecycleBin);
}

bool CFileSystemManager::deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) {
    CLock lock(m_mutex);
    P<IFileSystem> fileSystem = findServing(uri, Order::FirstFirst);
    return fileSystem && fileSystem->deleteNonEmptyFolder(uri, toRecycleBin);
}

bool CFileSystemManager::createFolder(const IURI* uri, bool failIfExists) {
    CLock lock(m_mutex);
    return requireServing(uri, Order::FirstFirst)->createFolder(uri, failIfExists);
}

void CFileSystemManager::addFileSystem(IFileSystem* fileSystem) {
    if (!fileSystem)
        return;
    CLock lock(m_mutex);
    m_fileSystems->add(fileSystem);
    // A file system that arrives while listeners exist is joined at once; otherwise
    // addListenerEntry does it when the first listener comes.
    if (m_volumeListeners.getCount() > 0)
        fileSystem->addVolumeListener(this);
}

void CFileSystemManager::removeFileSystem(IFileSystem* fileSystem) {
    if (!fileSystem)
        return;
    CLock lock(m_mutex);
    // Held across the removal: the list may hold the last reference.
    P<IFileSystem> removed(fileSystem);
    // The manager withdraws only if the file system was really in the list.
    if (m_fileSystems->remove(fileSystem))
        removed->removeVolumeListener(this);
}

std::vector<P<IFileSystem>> CFileSystemManager::getFileSystems() const {
    CLock lock(m_mutex);
    // The vector holds its own references, so the caller can walk it after the lock is released
    // while the list changes.
    std::vector<P<IFileSystem>> all;
    forEachFileSystem(Order::FirstFirst, [&all](IFileSystem& fileSystem) { all.push_back(&fileSystem); });
    return all;
}

uint64_t CFileSystemManager::getFileSize(const IURI* uri) {
    // Null, empty and folder URIs end in the same not-found error as a missing file, without a
    // lookup.
    P<IFileObject> item = isFileURI(uri) ? tryCreateFileObject(*this, uri) : nullptr;
    if (!item || item->isFolder())
        throw CFileNotFoundError(uri);
    return item->getSize();
}

P<IFileTimes> CFileSystemManager::getFileTimes(const IURI* uri) {
    // Unlike getFileSize, this does not check whether the item found is a folder. A time of 1999
    // microseconds becomes 1 millisecond.
    P<IFileObject> item = isFileURI(uri) ? tryCreateFileObject(*this, uri) : nullptr;
    if (!item)
        throw CFileNotFoundError(uri);
    // Microseconds to milliseconds, truncated toward zero as C++ divides.
    return make<CFileTimes>(item->getCreatedTimeMicros() / 1000, item->getAccessedTimeMicros() / 1000,
                            item->getModifiedTimeMicros() / 1000);
}

bool CFileSystemManager::fileExists(const IURI* uri) {
    if (!isFileURI(uri))
        return false;
    // A URI for which no object comes back counts as not existing, and an object that is not a
    // file does too.
    P<IFileObject> item = tryCreateFileObject(*this, uri);
    return item && item->isFile();
}

bool CFileSystemManager::folderExists(const IURI* uri) {
    if (!isFolderURI(uri))
        return false;
    P<IFileObject> item = tryCreateFileObject(*this, uri);
    return item && item->isFolder();
}

void CFileSystemManager::moveFileWithProgress(const IURI* source, const IURI* target, bool overwrite,
                                              ICopyFileProgressListener* listener) {
    if (!isFileURI(source) || !isFileURI(target))
        throw CInvalidArgError(String(), String());
    copyFile(source, target, overwrite, listener);
    // A copy the listener stopped leaves no target, so the source stays.
    if (fileExists(target))
        deleteFile(source, true);
}

void CFileSystemManager::moveFile(const IURI* source, const IURI* target, bool overwrite) {
    // A null listener means that no progress is reported.
    moveFileWithProgress(source, target, overwrite, nullptr);
}

void CFileSystemManager::moveFolder(const IURI* source, const IURI* target, bool overwrite) {
    if (!isFolderURI(source) || !isFolderURI(target))
        throw CInvalidArgError(String(), String());
    // With overwrite the target would be deleted first, and a target inside
    // the source would be copied into itself without end.
    P<IPathes> pathes = getGlobalInstance<IPathes>();
    if (pathes->isChildOf(target, source) || pathes->isChildOf(source, target))
        throw CInvalidArgError(String("target"), String("kivo::CFileSystemManager::moveFolder"), this);
    // The source is deleted only after the whole tree was copied and the target is seen to exist.
    // A failed copy throws, so this delete is not reached.
    if (copyFolderTree(source, target, overwrite) && folderExists(target))
        deleteNonEmptyFolder(source, true);
}

bool CFileSystemManager::copyFolderTree(const IURI* source, const IURI* target, bool overwrite) {
    if (!isFolderURI(source) || !isFolderURI(target))
        throw CInvalidArgError(String(), String());
    // The old target is deleted for good, not sent to the recycle bin. The test that follows
    // therefore catches both a target present without overwrite and one that the delete left
    // behind.
    if (overwrite && folderExists(target))
        deleteNonEmptyFolder(target, false);
    if (folderExists(target))
        throw CFileError(movedMessage("kivo.CFileSystemManager.MoveFolderFailed.FolderExists",
                                      "Error moving folder '%SRC%' to '%DEST%'. The folder already exists.", source,
                                      target),
                         nullptr);
    // The result is not used; whether the folder exists afterwards decides.
    createFolder(target, false);
    if (!folderExists(target))
        throw CFileError(movedMessage("kivo.CFileSystemManager.MoveFolderFailed.CreateFolder",
                                      "Error moving folder '%SRC%' to '%DEST%'. Could not create the folder.", source,
                                      target),
                         nullptr);
    P<IFileObjectCursor> items = createFolderContentsCursor(source, String(nullptr));
    while (items->next()) {
        P<IURI> item = items->getURI();
        // Works on a clone because the item's own URI is still needed as the copy source. With
        // source C:/a/ and target D:/b/, the item C:/a/x.txt becomes x.txt and then D:/b/x.txt.
        P<IURI> itemTarget = item->clone();
        itemTarget->makeRelative(source);
        itemTarget->makeAbsolute(target);
        if (items->isFolder()) {
            // Lies outside the try block, so an error about a subfolder keeps the message naming
            // that subfolder.
            copyFolderTree(item, itemTarget, overwrite);
            continue;
        }
        try {
            copyFile(item, itemTarget, overwrite, nullptr);
        } catch (const CError&) {
            // The error of the single file is replaced by one naming the folder pair of this
            // level. Files copied before it stay in the target.
            throw CFileError(movedMessage("kivo.CFileSystemManager.MoveFolderFailed",
                                          "Error moving folder '%SRC%' to '%DEST%'.", source, target),
                             nullptr);
        }
    }
    // Failures leave by exception, so true is the only value returned.
    return true;
}

} // namespace kivo
