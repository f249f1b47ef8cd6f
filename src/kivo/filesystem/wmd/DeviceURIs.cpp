/*
 * Puts a device id and a path together into one URI and gets the path, or the id of a volume, back
 * out.
 */
#include "kivo/filesystem/wmd/DeviceURIs.h"

#include "kivo/CURI.h"
#include "kivo/IString.h"
#include "kivo/StdWString.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

P<IURI> makeDeviceURI(const String& deviceId, const String& rootPath, const String& childPath) {
    if (deviceId->isEmpty() || rootPath->isEmpty())
        return nullptr;
    P<CURI> base = CURI::createFromParts(String("wmd"), rootPath, String(""), String(nullptr), String(nullptr),
                                         String(nullptr), deviceId);
    if (childPath->isEmpty() || childPath->startsWith("/"))
        return base;
    // A resolved reference keeps its own fragment, not that of its base, so the child has to carry
    // the device id as well.
    P<CURI> child = CURI::createFromParts(nullptr, childPath, deviceId);
    return CURI::create(base.get(), child.get());
}

String getDevicePath(const IURI* uri) {
    if (!uri)
        return String(nullptr);
    String path = uri->getPath();
    if (path->startsWith("//"))
        return stringOf(wideOf(path).substr(2));
    return path;
}

String deviceIdOfVolumeId(const String& volumeId) {
    // The 6 is the length of the prefix: "WMDFS:abc" gives "abc".
    if (volumeId->startsWithIgnoreCase("wmdfs:"))
        return stringOf(wideOf(volumeId).substr(6));
    return volumeId;
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
