// The imaging file system over Windows Portable Devices.
#pragma once

#include "kivo/CObject.h"
#include "kivo/imaging/IImaging.h"

namespace kivo {
namespace imaging {
namespace win32 {

class CImaging : public CObject, public virtual IImaging {
public:
    CImaging();
};

} // namespace win32
} // namespace imaging
} // namespace kivo
