// The Windows disk and shell-namespace file system: serves "file" and
// "shellid" URIs.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileSystem.h"
#include "kivo/P.h"

namespace kivo {
namespace win32 {

class CFileSystem : public CObject, public virtual IFileSystem {
public:
    CFileSystem();
    static P<CFileSystem> create();
};

} // namespace win32
} // namespace kivo
