// The Windows icon URIs: makers of those that file systems and file types
// hand out ("winsysicon", an index into the system image list of small
// icons; "iconfile", an icon inside a file by position; "winHandle", a live
// icon handle carried by the URI object), the readers of the "winHandle" and
// "winModRes" parts, and the loader of the forms that need no factory state.
#pragma once

#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <cstdint>

namespace kivo {

class IURI;

namespace win32 {

// "winsysicon:<index>", the index in signed decimal.
P<IURI> createSystemIconURI(int32_t index);

// "iconfile" with the host and path of the file's "file" URI and the index
// as fragment.
P<IURI> createIconFileURI(const String& nativePath, int32_t index);

// A URI that owns icon: the handle is destroyed with the URI object.
P<IURI> createIconHandleURI(HICON icon);

// The module of a "winModRes" URI: its authority as a signed decimal handle,
// the executable's module when there is none. CParseError for other text.
HMODULE getResourceModule(const IURI* uri);
// The resource name of a "winModRes" URI: the path without one leading "/",
// each "*" read as "#" (a "#" would start the fragment). Null without a path.
String getResourceName(const IURI* uri);
// The handle of a "winHandle" URI: the path after one leading "/" as an
// unsigned decimal number. Null without a path; CParseError for other text.
HICON parseIconHandle(const IURI* uri);

// The icon of an icon file at cx x cy, the caller's to destroy: the system
// keeps a shared icon from a file until the process ends. Null when the file
// holds no sound icon (see isSoundIconFile) or cannot be loaded.
HICON loadIconFromFile(const String& nativePath, int cx, int cy);

// The icon of a "winHandle" URI, of a "winModRes" URI, or of the icon file
// that the URI's native path names, at cx x cy; flags are those of a
// "winModRes" load. callerOwns says whether the caller destroys it: a
// "winHandle" icon belongs to whoever made it, a "winModRes" one to the
// system's cache when flags hold LR_SHARED, a file's icon to the caller
// (see loadIconFromFile). Null when there is no such icon.
HICON loadIconFromURI(const IURI* uri, int cx, int cy, UINT flags, bool& callerOwns);

} // namespace win32
} // namespace kivo
