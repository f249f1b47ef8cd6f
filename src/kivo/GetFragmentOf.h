// The fragment of a URI, as the device file systems read a device id from
// the URIs they make.
#pragma once

#include "kivo/String.h"

namespace kivo {

class IURI;

// The unescaped fragment; the null string for a null URI.
String getFragmentOf(const IURI* uri);

} // namespace kivo
