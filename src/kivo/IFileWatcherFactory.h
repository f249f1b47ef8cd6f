// Makes file watchers that report changes in folders to their listeners.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IFileWatcherFactory : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<IFileWatcherFactory> createGlobalInstance<IFileWatcherFactory>();

} // namespace kivo
