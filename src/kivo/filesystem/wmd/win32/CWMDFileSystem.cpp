#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

#include "kivo/CMethodNotImplementedError.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IURI.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

CWMDFileSystem::CWMDFileSystem() {}

// The device is not reached from here: its URIs are recognised, and
// every operation on them raises CMethodNotImplementedError.
bool CWMDFileSystem::supportsURI(const IURI* uri) {
    return uri && uri->hasScheme(String("wmd"));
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
