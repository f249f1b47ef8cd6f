// Hears imaging devices come and go. Implemented by callers of the library.
#pragma once

#include "kivo/IBase.h"

namespace kivo {
namespace imaging {

class IImagingDevice;

class IImagingEventListener : public virtual IBase {
public:
    virtual void deviceConnected(IImagingDevice* device) = 0;
    virtual void deviceDisconnected(IImagingDevice* device) = 0;
};

} // namespace imaging
} // namespace kivo
