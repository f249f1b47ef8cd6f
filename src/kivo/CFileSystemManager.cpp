#include "kivo/CFileSystemManager.h"

#include "kivo/CError.h"
#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CopyStreamWithProgress.h"
#include "kivo/ICopyFileProgessListener.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/IPathes.h"
#include "kivo/IStreamManager.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/IURI.h"

namespace kivo {

namespace {

bool isFileURI(const IURI* uri) {
    return uri && !uri->isEmpty() && !uri->isFolder();
}

bool isFolderURI(const IURI* uri) {
    return uri && !uri->isEmpty() && uri->isFolder();
}

// A localised message with "%SRC%" and "%DEST%" filled from two URIs.
String movedMessage(const char* key, const char* defaultText, const IURI* source, const IURI* target) {
    return localize(String(key), String(defaultText))
        .replace(String("%SRC%"), source->toString())
        .replace(String("%DEST%"), target->toString());
}

} // namespace

CFileSystemManager::CFileSystemManager() : m_fileSystems(TCleaningSimpleArray<P<IFileSystem>>::create()) {}

CFileSystemManager::~CFileSystemManager() {}

P<IFileSystem> CFileSystemManager::servingFileSystem(const IURI* uri, Order order) const {
    int32_t count = m_fileSystems->getCount();
    for (int32_t step = 0; step < count && step < m_fileSystems->getCount(); ++step) {
        int32_t index = order == Order::LastFirst ? count - 1 - step : step;
        if (index >= m_fileSystems->getCount())
            continue;
        P<IFileSystem> fileSystem = (*m_fileSystems)[index];
        if (fileSystem->supportsURI(uri))
            return fileSystem;
    }
    return nullptr;
}

P<IFileSystem> CFileSystemManager::requireServingFileSystem(const IURI* uri, Order order) const {
    P<IFileSystem> fileSystem = servingFileSystem(uri, order);
    if (!fileSystem)
        throw CURITypeNotSupportedError(uri);
    return fileSystem;
}

bool CFileSystemManager::supportsURI(const IURI* uri) {
    CLock lock(m_mutex);
    return servingFileSystem(uri, Order::LastFirst) != nullptr;
}

P<IFileObjectCursor> CFileSystemManager::createFolderContentsCursor(const IURI* folder, const String& pattern) {
    CLock lock(m_mutex);
    return requireServingFileSystem(folder, Order::LastFirst)->createFolderContentsCursor(folder, pattern);
}

P<IFileObject> CFileSystemManager::createFileObject(const IURI* uri) {
    CLock lock(m_mutex);
    return requireServingFileSystem(uri, Order::LastFirst)->createFileObject(uri);
}

P<IFileInformation> CFileSystemManager::getFileInformation(const IURI* uri) {
    CLock lock(m_mutex);
    return requireServingFileSystem(uri, Order::FirstFirst)->getFileInformation(uri);
}

void CFileSystemManager::copyFile(const IURI* source, const IURI* target, bool overwrite,
                                  ICopyFileProgessListener* listener) {
    if (!isFileURI(source) || !isFileURI(target))
        throw CInvalidArgError(String(), String());
    CLock lock(m_mutex);
    if (P<IFileSystem> fileSystem = servingFileSystem(target, Order::LastFirst)) {
        try {
            fileSystem->copyFile(source, target, overwrite, listener);
            return;
        } catch (const CMethodNotImplementedError&) {
            // It cannot copy between these two; the bytes go through streams.
        }
    }
    if (!overwrite && fileExists(target))
        throw CFileError(movedMessage("kivo.CFileSystemManager.CopyFile.Error.FileExists",
                                      "Error copying file '%SRC%' to '%DEST%'. The file already exists.", source,
                                      target),
                         nullptr);
    bool completed;
    {
        P<IInStream> input = openInStream(*source, 1);
        P<IOutStream> output = openOutStream(*target, 0, 2, false);
        completed = copyStreamWithProgress(*input, *output, listener, 65536);
        input->close();
        output->close();
    }
    if (!completed)
        deleteFile(target, false);
}

bool CFileSystemManager::deleteFile(const IURI* uri, bool toRecycleBin) {
    CLock lock(m_mutex);
    P<IFileSystem> fileSystem = servingFileSystem(uri, Order::FirstFirst);
    return fileSystem && fileSystem->deleteFile(uri, toRecycleBin);
}

bool CFileSystemManager::deleteFolder(const IURI* uri, bool toRecycleBin) {
    CLock lock(m_mutex);
    P<IFileSystem> fileSystem = servingFileSystem(uri, Order::FirstFirst);
    return fileSystem && fileSystem->deleteFolder(uri, toRecycleBin);
}

bool CFileSystemManager::deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) {
    CLock lock(m_mutex);
    P<IFileSystem> fileSystem = servingFileSystem(uri, Order::FirstFirst);
    return fileSystem && fileSystem->deleteNonEmptyFolder(uri, toRecycleBin);
}

bool CFileSystemManager::createFolder(const IURI* uri, bool failIfExists) {
    CLock lock(m_mutex);
    return requireServingFileSystem(uri, Order::FirstFirst)->createFolder(uri, failIfExists);
}

void CFileSystemManager::addFileSystem(IFileSystem* fileSystem) {
    if (!fileSystem)
        return;
    CLock lock(m_mutex);
    m_fileSystems->add(fileSystem);
}

void CFileSystemManager::removeFileSystem(IFileSystem* fileSystem) {
    CLock lock(m_mutex);
    m_fileSystems->removeElement(fileSystem);
}

std::vector<P<IFileSystem>> CFileSystemManager::getFileSystems() const {
    CLock lock(m_mutex);
    std::vector<P<IFileSystem>> all;
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i)
        all.push_back((*m_fileSystems)[i]);
    return all;
}

P<IFileObject> CFileSystemManager::tryCreateFileObject(const IURI* uri) {
    try {
        return createFileObject(uri);
    } catch (const CError&) {
        return nullptr;
    }
}

uint64_t CFileSystemManager::getFileSize(const IURI* uri) {
    P<IFileObject> item = isFileURI(uri) ? tryCreateFileObject(uri) : nullptr;
    if (!item || item->isFolder())
        throw CFileNotFoundError(uri);
    return item->getSize();
}

bool CFileSystemManager::fileExists(const IURI* uri) {
    if (!isFileURI(uri))
        return false;
    P<IFileObject> item = tryCreateFileObject(uri);
    return item && item->isFile();
}

bool CFileSystemManager::folderExists(const IURI* uri) {
    if (!isFolderURI(uri))
        return false;
    P<IFileObject> item = tryCreateFileObject(uri);
    return item && item->isFolder();
}

void CFileSystemManager::moveFileWithProgress(const IURI* source, const IURI* target, bool overwrite,
                                              ICopyFileProgessListener* listener) {
    if (!isFileURI(source) || !isFileURI(target))
        throw CInvalidArgError(String(), String());
    copyFile(source, target, overwrite, listener);
    // A copy the listener stopped leaves no target, so the source stays.
    if (fileExists(target))
        deleteFile(source, true);
}

void CFileSystemManager::moveFile(const IURI* source, const IURI* target, bool overwrite) {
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
    if (copyFolderTree(source, target, overwrite) && folderExists(target))
        deleteNonEmptyFolder(source, true);
}

bool CFileSystemManager::copyFolderTree(const IURI* source, const IURI* target, bool overwrite) {
    if (!isFolderURI(source) || !isFolderURI(target))
        throw CInvalidArgError(String(), String());
    if (overwrite && folderExists(target))
        deleteNonEmptyFolder(target, false);
    if (folderExists(target))
        throw CFileError(movedMessage("kivo.CFileSystemManager.MoveFolderFailed.FolderExists",
                                      "Error moving folder '%SRC%' to '%DEST%'. The folder already exists.", source,
                                      target),
                         nullptr);
    createFolder(target, false);
    if (!folderExists(target))
        throw CFileError(movedMessage("kivo.CFileSystemManager.MoveFolderFailed.CreateFolder",
                                      "Error moving folder '%SRC%' to '%DEST%'. Could not create the folder.", source,
                                      target),
                         nullptr);
    P<IFileObjectCursor> items = createFolderContentsCursor(source, String(nullptr));
    while (items->next()) {
        P<IURI> item = items->getURI();
        P<IURI> itemTarget = item->clone();
        itemTarget->makeRelative(source);
        itemTarget->makeAbsolute(target);
        if (items->isFolder()) {
            copyFolderTree(item, itemTarget, overwrite);
            continue;
        }
        try {
            copyFile(item, itemTarget, overwrite, nullptr);
        } catch (const CError&) {
            throw CFileError(movedMessage("kivo.CFileSystemManager.MoveFolderFailed",
                                          "Error moving folder '%SRC%' to '%DEST%'.", source, target),
                             nullptr);
        }
    }
    return true;
}

} // namespace kivo
