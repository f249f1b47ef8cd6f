// Native Windows paths and their "file" URIs.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IPathes.h"

namespace kivo {
namespace win32 {

class CPathes : public CObject, public virtual IPathes {
public:
    CPathes();
};

} // namespace win32
} // namespace kivo
