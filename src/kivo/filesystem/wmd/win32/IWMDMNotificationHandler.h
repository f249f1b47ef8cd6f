// What the media-player file system hears of devices through the device
// manager's notifications, each with the device's canonical name.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class IWMDMNotificationHandler : public virtual IBase {
public:
    virtual void deviceArrived(String canonicalName) = 0;
    virtual void deviceRemoved(String canonicalName) = 0;
    virtual void mediaArrived(String canonicalName) = 0;
    virtual void mediaRemoved(String canonicalName) = 0;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
