// The icon a media player hands out as a handle, kept as its pixels: the
// handle belongs to a device object that lives for one call, so a URI that
// named the handle would outlive it.
#pragma once

#include "kivo/IURI.h"
#include "kivo/P.h"

#include <windows.h>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

// An "embeddedresourceicon" URI of the icon's 32-bit pixels (the mask gives
// the alpha of an icon without any); null when the icon cannot be read. The
// handle stays the caller's.
P<IURI> createDeviceIconURI(HICON icon);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
