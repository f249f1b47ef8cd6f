// Drawing on a Windows device context.
#pragma once

#include "kivo/gui/IDraw.h"

#include <windows.h>

namespace kivo {
namespace gui {
namespace win32 {

class IWin32DCDraw : public virtual IDraw {
public:
    virtual HDC getHDC() = 0;
};

} // namespace win32
} // namespace gui
} // namespace kivo
