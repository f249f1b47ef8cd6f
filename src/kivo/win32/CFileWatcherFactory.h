// Makes file watchers over the shell's change notifications.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileWatcherFactory.h"

namespace kivo {
namespace win32 {

class CFileWatcherFactory : public CObject, public virtual IFileWatcherFactory {
public:
    CFileWatcherFactory();

    P<IFileWatcher> createFileWatcher() override;
};

} // namespace win32
} // namespace kivo
