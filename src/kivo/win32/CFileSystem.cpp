#include "kivo/win32/CFileSystem.h"

#include "kivo/CMethodNotImplementedError.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IURI.h"

namespace kivo {
namespace win32 {

CFileSystem::CFileSystem() {}

P<CFileSystem> CFileSystem::create() {
    return make<CFileSystem>();
}

bool CFileSystem::supportsURI(const IURI* uri) {
    return uri && (uri->hasScheme(String("file")) || uri->hasScheme(String("shellid")));
}

P<IFileObjectCursor> CFileSystem::createFolderContentsCursor(const IURI*, const String&) {
    throw CMethodNotImplementedError(String("CFileSystem::createFolderContentsCursor"), this);
}

P<IFileObject> CFileSystem::createFileObject(const IURI*) {
    throw CMethodNotImplementedError(String("CFileSystem::createFileObject"), this);
}

P<IFileInformation> CFileSystem::getFileInformation(const IURI*) {
    throw CMethodNotImplementedError(String("CFileSystem::getFileInformation"), this);
}

void CFileSystem::copyFile(const IURI*, const IURI*, bool, ICopyFileProgessListener*) {
    throw CMethodNotImplementedError(String("CFileSystem::copyFile"), this);
}

bool CFileSystem::deleteFile(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CFileSystem::deleteFile"), this);
}

bool CFileSystem::deleteFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CFileSystem::deleteFolder"), this);
}

bool CFileSystem::deleteNonEmptyFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CFileSystem::deleteNonEmptyFolder"), this);
}

bool CFileSystem::createFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CFileSystem::createFolder"), this);
}

} // namespace win32
} // namespace kivo
