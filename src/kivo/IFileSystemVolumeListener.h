// Hears volumes come and go. The URI is the volume's root folder, not its id;
// the source is the file system that tells, or the manager passing it on.
// Calls may come on any thread; a listener must not raise errors.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IFileSystem;
class IURI;

class IFileSystemVolumeListener : public virtual IBase {
public:
    virtual void onVolumeAdded(IFileSystem* source, const IURI* volumeRoot) = 0;
    virtual void onVolumeRemoved(IFileSystem* source, const IURI* volumeRoot) = 0;
};

} // namespace kivo
