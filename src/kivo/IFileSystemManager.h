// The global file-system registry: itself a file system that hands each
// operation to the registered file system accepting the URI.
#pragma once

#include "kivo/IFileSystem.h"
#include "kivo/P.h"

namespace kivo {

class IFileSystemManager : public virtual IFileSystem {
public:
    // Appends fileSystem in the order of registration; keeps a reference to it.
    virtual void addFileSystem(IFileSystem* fileSystem) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IFileSystemManager> createGlobalInstance<IFileSystemManager>();

} // namespace kivo
