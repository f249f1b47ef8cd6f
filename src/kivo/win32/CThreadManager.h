// The Windows thread services behind IThreadManager.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IThreadManager.h"

namespace kivo {
namespace win32 {

class CThreadManager : public CObject, public virtual IThreadManager {
public:
    CThreadManager();
};

} // namespace win32
} // namespace kivo
