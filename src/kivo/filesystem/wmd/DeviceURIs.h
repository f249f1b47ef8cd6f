// The "wmd" URIs of media-player items: scheme "wmd", an empty host, the
// device path ("/" for the device root) as path and the device id (its WMDM
// canonical name) as fragment, read back with getFragmentOf. Volume ids are
// "wmdfs:" and the device id.
#pragma once

#include "kivo/GetFragmentOf.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

// The URI of childPath below rootPath on the device; the root's own URI when
// childPath is null, empty or absolute. Null without an id or a root path.
P<IURI> makeDeviceURI(const String& deviceId, const String& rootPath, const String& childPath);

// The unescaped path, one leading "//" dropped.
String getDevicePath(const IURI* uri);

// The device id of a volume id: the text after a leading "wmdfs:" (in any
// letter case), or the whole text without that prefix.
String deviceIdOfVolumeId(const String& volumeId);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
