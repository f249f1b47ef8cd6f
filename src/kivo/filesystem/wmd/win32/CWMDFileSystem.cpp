#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

#include "kivo/CConstArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IStreamFactory.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IURI.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

CWMDFileSystem::CWMDFileSystem() {}

P<CWMDFileSystem> CWMDFileSystem::create() {
    P<CWMDFileSystem> fileSystem = make<CWMDFileSystem>();
    getGlobalInstance<IFileSystemManager>()->addFileSystem(fileSystem);
    return fileSystem;
}

// No device is reached from here: its URIs are recognised, the lists of
// volumes and roots are empty, listeners are kept but never told, and every
// operation on an item raises CMethodNotImplementedError.
bool CWMDFileSystem::supportsURI(const IURI* uri) {
    return uri && uri->hasScheme(String("wmd"));
}

bool CWMDFileSystem::isVolumeID(const String& id) {
    return !id->isNull() && id->startsWith("wmdfs:");
}

P<IFileSystemVolume> CWMDFileSystem::getVolumeFromURI(const IURI*) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::getVolumeFromURI"), this);
}

P<IFileSystemVolume> CWMDFileSystem::getVolume(const String&) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::getVolume"), this);
}

P<IConstEnum> CWMDFileSystem::getVolumeIDEnum(const String&) {
    return enumerateArray(createConstArray());
}

void CWMDFileSystem::addVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.add(listener);
}

void CWMDFileSystem::addOwnedVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.addOwned(listener);
}

void CWMDFileSystem::removeVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.remove(listener);
}

uint64_t CWMDFileSystem::getAvailableSpaceInFolder(const IURI*) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::getAvailableSpaceInFolder"), this);
}

P<IConstEnum> CWMDFileSystem::createRootURIEnum() {
    return enumerateArray(createConstArray());
}

P<IConstEnum> CWMDFileSystem::createTraceFromRootEnum(const IURI*) {
    return nullptr;
}

P<IFileObjectCursor> CWMDFileSystem::createVirtualFolderContentsCursor(const IURI* folder) {
    return createFolderContentsCursor(folder, String(nullptr));
}

bool CWMDFileSystem::isVirtualURI(const IURI*) {
    return false;
}

P<IURI> CWMDFileSystem::getIconURI() {
    throw CMethodNotImplementedError(String("CWMDFileSystem::getIconURI"), this);
}

P<IStreamFactory> CWMDFileSystem::createStreamFactory(const IURI*) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::createStreamFactory"), this);
}

P<IFileObjectCursor> CWMDFileSystem::createFolderContentsCursor(const IURI*, const String&) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::createFolderContentsCursor"), this);
}

P<IFileObject> CWMDFileSystem::createFileObject(const IURI*) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::createFileObject"), this);
}

P<IFileInformation> CWMDFileSystem::getFileInformation(const IURI*) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::getFileInformation"), this);
}

bool CWMDFileSystem::deleteFile(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::deleteFile"), this);
}

bool CWMDFileSystem::deleteFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::deleteFolder"), this);
}

bool CWMDFileSystem::deleteNonEmptyFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::deleteNonEmptyFolder"), this);
}

bool CWMDFileSystem::createFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::createFolder"), this);
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
