// Makers of the Windows icon URIs that file systems and file types hand out:
// "winsysicon" (an index into the system image list of small icons),
// "iconfile" (an icon inside a file, by position) and "winHandle" (a live
// icon handle carried by the URI object).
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

} // namespace win32
} // namespace kivo
