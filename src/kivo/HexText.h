// Bytes as lower-case hexadecimal text and back; the file systems carry the
// raw bytes of shell item ids in URIs this way.
#pragma once

#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IMemoryBlock;

// The value of a hexadecimal digit of either case, -1 for any other character.
int hexDigitValue(uint32_t c);

// Two lower-case digits per byte, high nibble first.
String toHexString(const unsigned char* data, int32_t length);

// Decodes pairs of hexadecimal digits (either case) into block from offset on;
// the block's size becomes offset + half the text's length (an odd last
// character is ignored). A character that is no hexadecimal digit raises
// CParseError; the bytes before it stay written.
void parseHexData(const String& text, IMemoryBlock* block, int32_t offset);

} // namespace kivo
