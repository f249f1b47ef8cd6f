// The texts that exported functions hand to the host: new arrays of UTF-16
// units that the host gives back to freeWideString (through KIVO_freeWideString).
#pragma once

#include "kivo/String.h"

namespace kivo {

// Every UTF-16 unit of text before its first NUL, then one NUL. Surrogate
// pairs keep both units; an empty or null string gives an empty text.
wchar_t* newWideString(const String& text);

// Frees a text of newWideString; null is ignored.
void freeWideString(wchar_t* text);

} // namespace kivo
