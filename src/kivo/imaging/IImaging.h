// The file system of imaging devices (cameras, phones) reached through
// Windows Portable Devices; serves "wpd" URIs. Plain drives that Windows
// also lists as portable devices are kept apart and, unless asked, hidden.
#pragma once

#include "kivo/IFileSystem.h"
#include "kivo/P.h"

namespace kivo {

class IFileObject;
class IURI;

namespace imaging {

class IImagingDevice;
class IImagingEventListener;

class IImaging : public virtual IFileSystem {
public:
    // The devices listed, plain drives only when they are not hidden.
    virtual int getDeviceCount() = 0;
    // The devices first, then the plain drives, hidden or not; null outside.
    virtual P<IImagingDevice> getDevice(int index) = 0;
    // The item of a "wpd" URI in either form, or null for every failure:
    // the existence test of the operations that change a device.
    virtual P<IFileObject> tryCreateFileObject(const IURI* uri) = 0;
    // Owned: the file system keeps a reference until the listener is removed.
    virtual void addEventListener(IImagingEventListener* listener, bool owned) = 0;
    virtual void removeEventListener(IImagingEventListener* listener) = 0;
    // Arrivals are then announced from a window timer a little later
    // instead of at once; switching it off announces the held ones.
    virtual void setDeferConnectNotifications(bool defer) = 0;
    // Which URI form the device's file objects and streams report: true the
    // names a person reads, false the device's object ids.
    virtual bool getRegistrationFlag() = 0;
    virtual void setRegistrationFlag(bool flag) = 0;
    // A "wpd" URI whose path of display names becomes one of device object
    // ids. A URI it does not convert comes back as an unchanged copy when
    // keepUnconverted is set, else as null. Never raises.
    virtual P<IURI> convertToSystemURI(const IURI* uri, bool keepUnconverted) = 0;
    // The reverse: object ids to display names; null as above, and for an
    // empty URI always. Never raises.
    virtual P<IURI> convertToHumanReadableURI(const IURI* uri, bool keepUnconverted) = 0;
    // Whether plain drives are left out of counts, listings and arrivals.
    virtual bool getHideMassStorageDevices() = 0;
    virtual void setHideMassStorageDevices(bool hide) = 0;
};

} // namespace imaging

template <class I> P<I> createGlobalInstance();
// Builds the imaging file system and adds it to the global file-system manager.
template <> P<imaging::IImaging> createGlobalInstance<imaging::IImaging>();

} // namespace kivo
