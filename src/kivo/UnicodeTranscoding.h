// Whole-text conversion between UTF-8 and UTF-16 for the string conversions.
// Each answers exactly as decoding with the source encoding's decodeChars
// from offset 0 and encoding with the target encoding would: bytes that start
// no character are skipped, at most maxChars decoded characters are read,
// and what the target cannot hold is dropped. Runs of ASCII go a machine
// word at a time; everything else takes the exact per-character path.
#pragma once

#include <cstdint>

namespace kivo {

struct TranscodedSize {
    int32_t bytes;       // written, or needed when measuring
    int32_t characters;  // encoded into the target
};

// out null measures; otherwise out holds at least the measured bytes.
// maxChars -1 reads to the end.
TranscodedSize utf8ToUTF16(const unsigned char* data, int32_t byteLength, int32_t maxChars,
                           unsigned char* out);
TranscodedSize utf16ToUTF8(const unsigned char* data, int32_t byteLength, int32_t maxChars,
                           unsigned char* out);

// Bounds of the converted size, counted without decoding: exact for text that
// decodes without skipping anything (and without surrogate values in UTF-8),
// larger otherwise.
int64_t utf16BytesAtMostFromUTF8(const unsigned char* data, int32_t byteLength);
int64_t utf8BytesAtMostFromUTF16(const unsigned char* data, int32_t byteLength);

} // namespace kivo
