/*
 * Hands the caller a new watcher from CFileWatcher::create(), seen only through the IFileWatcher
 * interface.
 */
#include "kivo/win32/CFileWatcherFactory.h"

#include "kivo/win32/CFileWatcher.h"

namespace kivo {
namespace win32 {

CFileWatcherFactory::CFileWatcherFactory() {}

P<IFileWatcher> CFileWatcherFactory::createFileWatcher() {
    return CFileWatcher::create();
}

} // namespace win32
} // namespace kivo
