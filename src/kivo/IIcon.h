// An icon as the portable code sees it: something of a pixel size that the
// drawing code can put on a surface.
#pragma once

#include "kivo/CSize.h"
#include "kivo/IBase.h"

namespace kivo {

class IIcon : public virtual IBase {
public:
    // {0, 0} when there is no valid icon behind the object.
    virtual CSize getSize() = 0;
};

} // namespace kivo
