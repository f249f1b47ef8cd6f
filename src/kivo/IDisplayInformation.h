// One display device attached to the desktop with its modes, an immutable
// snapshot taken when the object was made.
#pragma once

#include "kivo/DisplayRect.h"
#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class IArray;
class IDisplaySetting;

class IDisplayInformation : public virtual IBase {
public:
    // The device description.
    virtual String getName() = 0;
    // Position and size of the current mode.
    virtual DisplayRect getRect() = 0;
    // Never null: all zeros when the current mode could not be read.
    virtual P<IDisplaySetting> getCurrentSetting() = 0;
    // IDisplaySetting of every mode the device lists, in its order.
    virtual P<IArray> getSettings() = 0;
};

} // namespace kivo
