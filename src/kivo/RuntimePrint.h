// Formatted printing through the Windows C runtime's own functions. Stored
// texts depend on its forms: floating-point exponents carry at least three
// digits ("1e+006"), where MinGW's ANSI printf writes "1e+06".
#pragma once

#include <cstddef>

namespace kivo {

// As vsnprintf into size units of buffer; the text is always terminated.
// Returns the units written before the terminator.
int runtimePrint(char* buffer, size_t size, const char* format, ...);
int runtimePrint(wchar_t* buffer, size_t size, const wchar_t* format, ...);

} // namespace kivo
