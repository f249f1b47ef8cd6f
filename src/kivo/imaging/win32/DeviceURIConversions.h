// The two forms of a "wpd" URI and the walk between them. In the system form
// each path segment is a WPD object id, from the first level below the device
// root down to the object; in the human-readable form each is the object's
// display name. The device root is wpd:///#id in both forms.
//
// Each conversion opens its own connection to the device and never raises:
// what cannot be converted comes back as a copy when lenient is set, else
// as null.
#pragma once

#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

namespace kivo {
namespace imaging {
namespace win32 {

// The object's original file name, else its name, else the id itself.
String getObjectDisplayName(const String& objectId, IPortableDeviceProperties* properties);

// Segments are found among the children of the segment before, by id first
// and then by display name, both compared with case.
P<IURI> convertToSystemURI(const IURI* uri, bool lenient);
// Each id looked up on its own. Not lenient, an object without a name of its
// own makes the whole conversion null, as does an empty URI in any case.
P<IURI> convertToHumanReadableURI(const IURI* uri, bool lenient);

// Whether the device could be opened and the object of a "wpd" URI (either
// form) is not on it: some segment of its path is missing among the
// children of the one before. False for every failure on the way.
bool isObjectKnownAbsent(const IURI* uri);

} // namespace win32
} // namespace imaging
} // namespace kivo
