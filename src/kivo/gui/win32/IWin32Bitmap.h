// A Windows bitmap handle held by an object.
#pragma once

#include "kivo/IBase.h"

#include <windows.h>

namespace kivo {
namespace gui {
namespace win32 {

class IWin32Bitmap : public virtual IBase {
public:
    virtual HBITMAP getHBITMAP() = 0;
};

} // namespace win32
} // namespace gui
} // namespace kivo
