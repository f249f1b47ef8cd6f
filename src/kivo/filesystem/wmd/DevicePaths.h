// Device paths of media players: "/" separated names below the device, whose
// first names a top-level storage of the player. These are the text rules
// the device object applies before it asks the player for a storage.
#pragma once

#include "kivo/String.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

// An empty path, "/" or a single backslash: the device itself.
bool isDeviceRootPath(const String& path);

// A folder path that starts and ends with "/", backslashes read as "/" and
// "//" read as "/".
String normalizeFolderPath(const String& path);

// The serial number a canonical name carries: with more than two "#"
// pieces ("##" read as "#"), the second-to-last one without surrounding
// blanks, "&", "\" and "/" as "-" and no leading zeros. Null otherwise.
String serialNumberFromDeviceId(const String& deviceId);

// "." and the last "." separated piece of the name; a name without a dot
// gives "." and the whole name, the empty name the empty text.
String getExtensionOf(const String& name);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
