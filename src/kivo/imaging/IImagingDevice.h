// A camera, phone or player that the imaging file system lists: what was
// read of it when it was found, and the URI of its root folder.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IURI;

namespace imaging {

class IImagingDevice : public virtual IBase {
public:
    // Whether the device is to be listed.
    virtual bool isAvailable() = 0;
    virtual String getId() = 0;
    virtual String getManufacturer() = 0;
    // The display name.
    virtual String getName() = 0;
    virtual String getDescription() = 0;
    virtual P<IURI> getIconURI() = 0;
    // 1 camera, 3 video, 4 phone, 5 media player, 6 generic, 0 unknown.
    virtual int32_t getType() = 0;
    // The device root; a new URI on each call.
    virtual P<IURI> getURI() = 0;
    // Read from the device on each call.
    virtual String getSerialNumber() = 0;
};

} // namespace imaging
} // namespace kivo
