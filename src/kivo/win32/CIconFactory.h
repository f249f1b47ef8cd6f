// Loads Windows icons (files, system icons, icon handles) as RGBA images.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IIconFactory.h"

namespace kivo {
namespace win32 {

class CIconFactory : public CObject, public virtual IIconFactory {
public:
    CIconFactory();
};

} // namespace win32
} // namespace kivo
