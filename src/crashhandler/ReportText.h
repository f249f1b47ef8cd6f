// The text pieces of a crash report: formatted lines, processor values as
// numbers and module names as narrow text.
#pragma once

#include <_mingw.h>

#include <string>

namespace crashhandler {

// The size of the buffer every formatted piece is made in.
constexpr int kPieceSize = 1024;

// Appends the formatted piece; a piece that does not fit into kPieceSize
// bytes, terminator included, is left out.
void appendFormatted(std::string& text, const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)));

// The x87 80-bit extended value of the ten bytes (little-endian, as a
// register of the floating-point save area holds it) as a double, decoded bit
// by bit: loading a broken register value into the processor could fault
// inside the filter. Outside the double's range it gives an infinity or 0;
// extra precision is cut off.
double extendedToDouble(const unsigned char* tenBytes);

// The terminated wide text as UTF-8; empty for null.
std::string narrowText(const wchar_t* text);

} // namespace crashhandler
