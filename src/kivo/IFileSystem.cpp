/*
 * Gives copyFile a body that always throws, so file systems without native copying need not
 * override it.
 */
#include "kivo/IFileSystem.h"

#include "kivo/CMethodNotImplementedError.h"

namespace kivo {

void IFileSystem::copyFile(const IURI*, const IURI*, bool, ICopyFileProgressListener*) {
    throw CMethodNotImplementedError(String("IFileSystem::copyFile"), this);
}

} // namespace kivo
