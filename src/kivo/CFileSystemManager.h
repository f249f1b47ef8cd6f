// The global file-system manager: keeps the registered file systems in the
// order of registration.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileSystemManager.h"

#include <vector>

namespace kivo {

class CFileSystemManager : public CObject, public virtual IFileSystemManager {
public:
    CFileSystemManager();
    ~CFileSystemManager() override;

    void addFileSystem(IFileSystem* fileSystem) override;

    // The registered file systems, first registered first.
    std::vector<P<IFileSystem>> getFileSystems() const;

private:
    CMutexHolder m_mutex;
    std::vector<P<IFileSystem>> m_fileSystems;
};

} // namespace kivo
