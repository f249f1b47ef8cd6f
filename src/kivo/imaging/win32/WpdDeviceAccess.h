// The "wpd" URIs and the stateless road to Windows Portable Devices that the
// imaging classes share: the client information of every device opening,
// the device manager's queries and the properties of a device's root object.
//
// A "wpd" URI has an empty host, the object path (object ids or display
// names, "/" for the device root) as its path and the WPD device id as its
// fragment: wpd:///o5/o9/#dev1.
//
// COM must be initialised on the calling thread. Interfaces returned are the
// caller's references.
#pragma once

#include "kivo/IEnum.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <cstdint>
#include <string>

namespace kivo {
namespace imaging {
namespace win32 {

// The library's device kinds, from the device property "PortableDeviceType".
enum ImagingDeviceType : int32_t {
    kUnknownDevice = 0,
    kCameraDevice = 1,
    kVideoDevice = 3,
    kPhoneDevice = 4,
    kMediaPlayerDevice = 5,
    kGenericDevice = 6,
};

P<IURI> makeDeviceURI(const String& path, const String& deviceId);
// The last segment of the URI's path; empty for the device root.
String getObjectIdFromURI(const IURI* uri);

// Client "Kivo" 1.0.0 with impersonation as quality of service.
IPortableDeviceValues* createClientInformation();

// The ids (IString) the manager reports, in its order.
P<IEnum> getDeviceIds(IPortableDeviceManager* manager);
// The manager's texts; empty when it has none.
String getDeviceFriendlyName(IPortableDeviceManager* manager, const String& deviceId);
String getDeviceDescription(IPortableDeviceManager* manager, const String& deviceId);
String getDeviceManufacturer(IPortableDeviceManager* manager, const String& deviceId);
// An ImagingDeviceType; kUnknownDevice when the property cannot be read.
int32_t getDeviceType(IPortableDeviceManager* manager, const String& deviceId);
// A "winresicon" URI of the device's "Icons" property, else the stock icon 6.
P<IURI> getDeviceIconURI(IPortableDeviceManager* manager, const String& deviceId);

// The values of keys on the root object "DEVICE", through a connection of
// its own; null when keys is null.
IPortableDeviceValues* getDeviceValues(const String& deviceId, IPortableDeviceKeyCollection* keys);

// The content of a freshly opened connection to the device (free-threaded
// device class); createMessage names the step of creating the device object.
IPortableDeviceContent* openDeviceContent(const String& deviceId, const String& createMessage);

// Deletes one object, with everything below it when recursive; S_FALSE
// from the device (something left) raises like any failure.
void deleteDeviceObject(IPortableDeviceContent* content, const std::wstring& objectId, bool recursive);

} // namespace win32
} // namespace imaging
} // namespace kivo
