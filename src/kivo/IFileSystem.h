// A file system addressed by URI: volumes, folders, file objects and streams
// of the URIs it accepts.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IFileSystem : public virtual IBase {
};

} // namespace kivo
