// Builds a URI from a scheme and a path alone, as the library's own URI
// kinds ("registry", icon URIs) are made.
#pragma once

#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

// A new CURI with this scheme and (unescaped) path; host, port, user info,
// query and fragment are absent.
P<IURI> makeURI(const char* scheme, String path);

} // namespace kivo
