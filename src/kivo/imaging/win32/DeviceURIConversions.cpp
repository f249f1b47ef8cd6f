/*
 * Translates "wpd" URIs between object ids and display names, and tells whether an object is
 * missing from its device. Each entry point splits the URI into device id and path, settles the
 * root without touching the device, then opens the device and handles the path segment by segment.
 * Going to ids needs a walk down the tree, because a name only has meaning among its siblings;
 * going to names looks each id up directly. Helpers raise device errors freely, and the entry
 * points catch them all and turn them into a fallback or false.
 */
#include "kivo/imaging/win32/DeviceURIConversions.h"

#include "kivo/StdWString.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/imaging/win32/WpdChildObjects.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <objbase.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::TComPointer;

namespace {

// Default construction leaves both pointers empty, which is what convertToHumanReadableURI holds
// when a path has no segments.
struct OpenedDevice {
    TComPointer<IPortableDeviceContent> content;
    TComPointer<IPortableDeviceProperties> properties;
};

OpenedDevice openWithProperties(const String& deviceId, const char* createMessage) {
    OpenedDevice device;
    device.content = TComPointer<IPortableDeviceContent>(openDeviceContent(deviceId, String(createMessage)));
    KIVO_WPD_CHECK(device.content->Properties(device.properties.receive()),
                   "could not get properties from device content");
    return device;
}

bool isRootPath(const std::wstring& path) {
    return path.empty() || path == L"/";
}

// The path's pieces between its outer slashes; "//" inside gives an empty one.
std::vector<std::wstring> segmentsOf(const std::wstring& path) {
    std::vector<std::wstring> segments;
    // For "/a//b/" the begin index is 1 and the end index 5, giving "a", "" and "b". A path made
    // only of slashes has no segments.
    size_t begin = path.find_first_not_of(L'/');
    if (begin == std::wstring::npos)
        return segments;
    size_t end = path.find_last_not_of(L'/') + 1;
    for (;;) {
        size_t slash = path.find(L'/', begin);
        if (slash == std::wstring::npos || slash >= end) {
            segments.push_back(path.substr(begin, end - begin));
            return segments;
        }
        segments.push_back(path.substr(begin, slash - begin));
        begin = slash + 1;
    }
}

// A folder URI stays one, and a path given without its leading "/" comes
// back without it.
std::wstring adjustSlashes(std::wstring newPath, const std::wstring& inputPath) {
    // The input path must not be empty, as its first and last characters are read; callers have
    // dealt with the root before. With new path "/o1/o2" and input "x/y/", the leading slash goes
    // and a trailing one is added: "o1/o2/".
    if (!newPath.empty() && inputPath[0] != L'/')
        newPath.erase(0, 1);
    if (inputPath.back() == L'/' && (newPath.empty() || newPath.back() != L'/'))
        newPath += L'/';
    return newPath;
}

std::wstring displayNameOf(const std::wstring& objectId, IPortableDeviceProperties* properties) {
    return wideOf(getObjectDisplayName(stringOf(objectId), properties));
}

// The ids of the segments, each found among the children of the one before;
// false at the first segment that is not there. Device errors are raised.
bool walkPath(const OpenedDevice& device, const std::vector<std::wstring>& segments, std::wstring* systemPath) {
    // The walk starts at the device object, whose own id is not written to the path. On false the
    // output holds the part found so far, so callers drop it.
    std::wstring parent = WPD_DEVICE_OBJECT_ID;
    for (const std::wstring& segment : segments) {
        std::wstring match;
        // An empty segment is not searched for; it leaves the match empty and so counts as
        // missing.
        if (!segment.empty())
            forEachChildObject(device.content.get(), parent, String("could not create device content enum"),
                               [&](const std::wstring& childId) {
                                   // Id and name are tested child by child, so the first child
                                   // that fits either way wins, also when siblings share a name.
                                   // Testing the id first saves a property query. As either will
                                   // do, a path may mix ids and names.
                                   if (childId == segment ||
                                       displayNameOf(childId, device.properties.get()) == segment) {
                                       match = childId;
                                       return false;
                                   }
                                   return true;
                               });
        if (match.empty())
            return false;
        *systemPath += L'/';
        *systemPath += match;
        parent = match;
    }
    return true;
}

// What the URI names on a device: its device id, and its path when it is
// below the root. False for a URI that is not a device URI at all.
bool deviceURIParts(const IURI* uri, String* deviceId, std::wstring* path) {
    if (!uri || !uri->hasScheme(String("wpd")) || uri->isRelative())
        return false;
    *deviceId = uri->getFragment();
    // Without a fragment there is no device to open, so the URI is treated like a foreign one.
    if ((*deviceId)->isEmpty())
        return false;
    *path = wideOf(uri->getPath());
    return true;
}

} // namespace

// Does not raise: every failure ends in the id being returned. Callers can therefore take a result
// equal to the id as "no name found".
String getObjectDisplayName(const String& objectId, IPortableDeviceProperties* properties) {
    if (objectId->isEmpty() || objectId->equals(L"/") || !properties)
        return objectId;
    try {
        TComPointer<IPortableDeviceKeyCollection> keys;
        KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceKeyCollection,
                                                              IID_IPortableDeviceKeyCollection, keys.receiveVoid()),
                       "could not create key collection object");
        keys->Add(WPD_OBJECT_NAME);
        keys->Add(WPD_OBJECT_ORIGINAL_FILE_NAME);
        TComPointer<IPortableDeviceValues> values;
        // A partial answer (S_FALSE) still holds what the object has.
        properties->GetValues(wideOf(objectId).c_str(), keys.get(), values.receive());
        if (!values)
            return objectId;
        // The order of this list sets the preference, not the order in which the keys were added
        // above.
        for (REFPROPERTYKEY key : {WPD_OBJECT_ORIGINAL_FILE_NAME, WPD_OBJECT_NAME}) {
            LPWSTR text = nullptr;
            if (SUCCEEDED(values->GetStringValue(key, &text)) && text) {
                String name = String::fromWChar(text);
                CoTaskMemFree(text);
                return name;
            }
            // Reached when the value is missing; freeing a null pointer does nothing.
            CoTaskMemFree(text);
        }
    } catch (...) {
    }
    return objectId;
}

P<IURI> convertToSystemURI(const IURI* uri, bool lenient) {
    if (!uri)
        return nullptr;
    // Prepared before the try block so that the catch handler can return it as well. It is null
    // when not lenient.
    P<IURI> fallback = lenient ? uri->clone() : nullptr;
    try {
        String deviceId(nullptr);
        std::wstring path;
        if (!deviceURIParts(uri, &deviceId, &path))
            return fallback;
        // The root reads the same in both forms, so it is copied without opening the device,
        // lenient or not.
        if (isRootPath(path))
            return uri->clone();
        OpenedDevice device = openWithProperties(deviceId, "Error createding device");
        std::wstring systemPath;
        // One missing segment gives up the whole conversion; no half-converted path is returned.
        if (!walkPath(device, segmentsOf(path), &systemPath))
            return fallback;
        return makeDeviceURI(stringOf(adjustSlashes(systemPath, path)), deviceId);
    } catch (...) {
        return fallback;
    }
}

P<IURI> convertToHumanReadableURI(const IURI* uri, bool lenient) {
    if (!uri || uri->isEmpty())
        return nullptr;
    P<IURI> fallback = lenient ? uri->clone() : nullptr;
    try {
        String deviceId(nullptr);
        std::wstring path;
        if (!deviceURIParts(uri, &deviceId, &path))
            return fallback;
        if (isRootPath(path))
            return uri->clone();
        std::vector<std::wstring> segments = segmentsOf(path);
        OpenedDevice device;
        // A path such as "//" is not caught by the root test yet has no segments. The device stays
        // closed then, and adjustSlashes makes the result "/".
        if (!segments.empty())
            device = openWithProperties(deviceId, "Error creating device");
        std::wstring readablePath;
        for (const std::wstring& segment : segments) {
            std::wstring name = displayNameOf(segment, device.properties.get());
            // When lenient, a nameless object keeps its id and the rest is still converted:
            // "/o1/o2" with only o1 named "Pics" becomes "/Pics/o2". An object whose name equals
            // its id counts as nameless too.
            if (name == segment && !lenient)
                return nullptr;
            readablePath += L'/';
            readablePath += name;
        }
        return makeDeviceURI(stringOf(adjustSlashes(readablePath, path)), deviceId);
    } catch (...) {
        return fallback;
    }
}

bool isObjectKnownAbsent(const IURI* uri) {
    try {
        String deviceId(nullptr);
        std::wstring path;
        if (!deviceURIParts(uri, &deviceId, &path) || isRootPath(path))
            return false;
        OpenedDevice device = openWithProperties(deviceId, "Error createding device");
        std::wstring systemPath;
        // Only a walk that ran without a device error and missed a segment gives true, so true is
        // a finding and false may just mean "could not tell".
        return !walkPath(device, segmentsOf(path), &systemPath);
    } catch (...) {
        return false;
    }
}

} // namespace win32
} // namespace imaging
} // namespace kivo
