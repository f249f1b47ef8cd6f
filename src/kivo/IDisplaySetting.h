// One mode of a display device, an immutable snapshot.
#pragma once

#include "kivo/DisplayPosition.h"
#include "kivo/DisplaySize.h"
#include "kivo/IBase.h"

namespace kivo {

class IDisplaySetting : public virtual IBase {
public:
    virtual DisplaySize getSize() = 0;
    virtual DisplayPosition getPosition() = 0;
    // Refresh rate in hertz.
    virtual int getFrequency() = 0;
    virtual int getBitsPerPixel() = 0;
    virtual int getLogPixels() = 0;
};

} // namespace kivo
