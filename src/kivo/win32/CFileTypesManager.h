// File types from the Windows registry's extension keys and the shell.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileTypesManager.h"

namespace kivo {
namespace win32 {

class CFileTypesManager : public CObject, public virtual IFileTypesManager {
public:
    CFileTypesManager();
};

} // namespace win32
} // namespace kivo
