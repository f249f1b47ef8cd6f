// Base64 text of byte blocks (RFC 4648 standard alphabet, "=" padding, no
// line breaks), as the XML settings store keeps byte-block values.
#pragma once

#include "kivo/IMemoryBlock.h"
#include "kivo/IMemoryManager.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

// Four characters per started group of three bytes, padded with "=";
// length 0 gives the empty text. A negative length raises CInvalidArgError.
String encodeBase64(const uint8_t* data, int32_t length);

// The bytes of length characters of text, in a block from manager (or from
// the heap when manager is null). ASCII white space is skipped; characters
// after the last full group of four are ignored. Any other character outside
// the alphabet, and padding anywhere but at the end of the last group, raise
// CParseError.
P<IMemoryBlock> decodeBase64(const char* text, int32_t length, IMemoryManager* manager);

} // namespace kivo
