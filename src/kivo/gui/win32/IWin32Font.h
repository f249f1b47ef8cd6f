// The Windows side of a font: its HFONT.
#pragma once

#include "kivo/gui/IFont.h"

#include <windows.h>

namespace kivo {
namespace gui {
namespace win32 {

class IWin32Font : public virtual IFont {
public:
    // Still the object's own when it owns the font.
    virtual HFONT getHFONT() = 0;
};

} // namespace win32
} // namespace gui
} // namespace kivo
