/*
 * Plain readers of the three stored times; CFileSystemManager supplies them in milliseconds.
 */
#include "kivo/CFileTimes.h"

namespace kivo {

int64_t CFileTimes::getCreationTime() const {
    return m_created;
}

int64_t CFileTimes::getLastAccessTime() const {
    return m_lastAccess;
}

int64_t CFileTimes::getModifiedTime() const {
    return m_modified;
}

} // namespace kivo
