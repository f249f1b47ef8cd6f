/*
 * Decides whether a WPD device is really a drive, trying the cheapest evidence first. Id and name
 * are judged as plain text, and only when both say nothing is the device opened to look at its
 * root.
 */
#include "kivo/imaging/win32/IsMassStorageDevice.h"

#include "kivo/IString.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/IImagingDevice.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/TComPointer.h"

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::TComPointer;

namespace {

// Matches names like "E:\": three characters, the last two fixed. The first may be any character.
bool isDriveRoot(const String& name) {
    return name->getLength() == 3 && name->endsWith(":\\");
}

// The id of the root's only child; null when it has none or several.
String onlyChildOfRoot(const String& deviceId) {
    TComPointer<IPortableDeviceContent> content(openDeviceContent(deviceId, String("Error createding device")));
    TComPointer<IEnumPortableDeviceObjectIDs> children;
    KIVO_WPD_CHECK(content->EnumObjects(0, WPD_DEVICE_OBJECT_ID, nullptr, children.receive()),
                   "could not create device root content enum");
    String kept(nullptr);
    for (int read = 0;; ++read) {
        LPWSTR child = nullptr;
        ULONG fetched = 0;
        HRESULT result = children->Next(1, &child, &fetched);
        String id = String::fromWChar(child);
        CoTaskMemFree(child);
        if (result != S_OK || fetched == 0 || id->isNull())
            break;
        // A second child settles it, so reading stops there: "C:\" followed by "D:\" gives null,
        // not the first id.
        if (read > 0)
            return String(nullptr);
        kept = id;
    }
    return kept;
}

} // namespace

bool isMassStorageDevice(IImagingDevice* device) {
    if (!device)
        return false;
    String id = device->getId();
    // "STORAGE" alone is not enough; one of the other two words must appear as well, in any case
    // and position.
    if (id->countIgnoreCase("STORAGE") > 0 &&
        (id->countIgnoreCase("VOLUME") > 0 || id->countIgnoreCase("RemovableMedia") > 0))
        return true;
    if (isDriveRoot(device->getName()))
        return true;
    try {
        return isDriveRoot(onlyChildOfRoot(id));
    } catch (const CWpdImagingError&) {
        // A device that cannot be opened or listed counts as no mass storage; other kinds of
        // exception pass through.
        return false;
    }
}

} // namespace win32
} // namespace imaging
} // namespace kivo
