/*
 * Asks the global factory for a new watcher on each call.
 */
#include "kivo/IFileWatcherFactory.h"

#include "kivo/CGlobalObjFactory.h"

namespace kivo {

P<IFileWatcher> createFileWatcher() {
    return getGlobalInstance<IFileWatcherFactory>()->createFileWatcher();
}

} // namespace kivo
