// URIs and native paths through the global system hub, as the error messages
// name a file and as Windows calls need a path.
#pragma once

#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class IURI;

// The Windows path of a "file" URI or of a URI without scheme; for any other
// scheme the URI text when nonFileAsText is true. A null URI gives the null string.
String toNativePath(const IURI* uri, bool nonFileAsText);

// The "file" URI of a native path.
P<IURI> toUri(const String& nativePath);

} // namespace kivo
