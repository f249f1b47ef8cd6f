// Shows help topics through the system's HTML Help control.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IHelpManager.h"

namespace kivo {
namespace win32 {

class CHelpManager : public CObject, public virtual IHelpManager {
public:
    CHelpManager();
};

} // namespace win32
} // namespace kivo
