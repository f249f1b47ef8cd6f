// Message lookup by key: every user-visible text of the library passes
// through localize, so a host could supply translations.
#pragma once

#include "kivo/String.h"

namespace kivo {

// The text stored for key, else defaultText (the same string object).
String localize(const String& key, const String& defaultText);

} // namespace kivo
