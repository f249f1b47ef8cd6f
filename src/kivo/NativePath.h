// The native path of a URI, as the error messages name a file.
#pragma once

#include "kivo/String.h"

namespace kivo {

class IURI;

// The Windows path of a "file" URI or of a URI without scheme; for any other
// scheme the URI text when nonFileAsText is true. A null URI gives the null string.
String toNativePath(const IURI* uri, bool nonFileAsText);

} // namespace kivo
