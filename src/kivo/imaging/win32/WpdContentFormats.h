// Between file names and the format and content-type GUIDs by which a WPD
// device describes its objects: the extension of a name, an extension for an
// object whose name has none, and the format and content type for a new
// object.
#pragma once

#include "kivo/String.h"

#include <windows.h>

namespace kivo {
namespace imaging {
namespace win32 {

// "." and the text after the name's last "."; empty for a name without one
// or ending in it, and "." for the empty name. The case is kept.
String getExtension(const String& name);

// An extension that fits the format; empty for a format without one.
String getExtensionForFormat(const GUID& format);

// The format of a new object named fileName, by its extension's MIME type,
// else by the extension itself; the content type goes to contentType unless
// it is null (WPD_CONTENT_TYPE_GENERIC_FILE at least).
GUID getFormatAndContentType(const String& fileName, GUID* contentType);

} // namespace win32
} // namespace imaging
} // namespace kivo
