// The global file-system registry: itself a file system that hands each
// operation to the registered file system accepting the URI, and raises
// CURITypeNotSupportedError when none does.
#pragma once

#include "kivo/IFileSystem.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IFileTimes;

class IFileSystemManager : public virtual IFileSystem {
public:
    // Appends fileSystem in the order of registration; keeps a reference to it.
    virtual void addFileSystem(IFileSystem* fileSystem) = 0;
    virtual void removeFileSystem(IFileSystem* fileSystem) = 0;
    // An empty or folder URI, one no file system opens, or a folder raise
    // CFileNotFoundError.
    virtual uint64_t getFileSize(const IURI* uri) = 0;
    // In milliseconds since 1900-01-01 00:00 UTC. An empty or folder URI, or
    // one no file system opens, raise CFileNotFoundError.
    virtual P<IFileTimes> getFileTimes(const IURI* uri) = 0;
    // Judged by the URI's form: a folder URI is never a file and a file URI
    // never a folder. Any failure counts as false.
    virtual bool fileExists(const IURI* uri) = 0;
    virtual bool folderExists(const IURI* uri) = 0;
    // A copy, then the source to the recycle bin once the target exists.
    virtual void moveFileWithProgress(const IURI* source, const IURI* target, bool overwrite,
                                      ICopyFileProgressListener* listener) = 0;
    virtual void moveFile(const IURI* source, const IURI* target, bool overwrite) = 0;
    virtual void moveFolder(const IURI* source, const IURI* target, bool overwrite) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IFileSystemManager> createGlobalInstance<IFileSystemManager>();

} // namespace kivo
