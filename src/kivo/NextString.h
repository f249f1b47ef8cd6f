// Reading enumerations of names: the next element as a string.
#pragma once

#include "kivo/IConstEnum.h"
#include "kivo/IEnum.h"
#include "kivo/P.h"

namespace kivo {

class IString;

// The next element as a string, null when it is none; past the end the
// enumeration's CEndOfEnumError passes through.
P<IString> nextString(const P<IEnum>& elements);
P<IString> nextString(const P<IConstEnum>& elements);

} // namespace kivo
