// Offered every message of the system hub's message loops before it is
// dispatched; answers true to consume it.
#pragma once

#include "kivo/IBase.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class IWin32SystemMessageHandler : public virtual IBase {
public:
    virtual bool handleMessage(MSG* message) = 0;
};

} // namespace win32
} // namespace kivo
