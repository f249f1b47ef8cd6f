#include "kivo/CFileSystemManager.h"

#include "kivo/CLock.h"

namespace kivo {

CFileSystemManager::CFileSystemManager() {}

CFileSystemManager::~CFileSystemManager() {}

void CFileSystemManager::addFileSystem(IFileSystem* fileSystem) {
    CLock lock(m_mutex);
    m_fileSystems.push_back(fileSystem);
}

std::vector<P<IFileSystem>> CFileSystemManager::getFileSystems() const {
    CLock lock(m_mutex);
    return m_fileSystems;
}

} // namespace kivo
