// The Windows-only services of the system hub.
#pragma once

#include "kivo/ISystem.h"

namespace kivo {
namespace win32 {

class IWin32System : public virtual ISystem {
};

} // namespace win32
} // namespace kivo
