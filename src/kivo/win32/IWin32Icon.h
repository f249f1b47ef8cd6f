// The Windows side of an icon: its HICON and whether the object destroys it.
#pragma once

#include "kivo/IIcon.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class IWin32Icon : public virtual IIcon {
public:
    // Read only when the object goes: an owned handle is destroyed then.
    virtual void setOwnsHandle(bool ownsHandle) = 0;
    virtual bool ownsHandle() = 0;
    virtual HICON getHICON() = 0;
};

} // namespace win32
} // namespace kivo
