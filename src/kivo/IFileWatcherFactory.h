// Makes file watchers that report changes in folders to their listeners.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IFileWatcher.h"
#include "kivo/P.h"

namespace kivo {

class IFileWatcherFactory : public virtual IBase {
public:
    // A new watcher that watches nothing and has no listener.
    virtual P<IFileWatcher> createFileWatcher() = 0;
};

// A new watcher from the global factory.
P<IFileWatcher> createFileWatcher();

template <class I> P<I> createGlobalInstance();
template <> P<IFileWatcherFactory> createGlobalInstance<IFileWatcherFactory>();

} // namespace kivo
