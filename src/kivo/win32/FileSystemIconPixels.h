// The disk file system's own 16 x 16 icon: a grey drive with a blue panel
// and a green light under overlapping red, green, blue and yellow shapes.
#pragma once

#include <cstdint>

namespace kivo {
namespace win32 {

// 16 rows of 16 pixels from the top row, each red, green, blue, alpha with
// straight alpha.
extern const uint8_t kFileSystemIconPixels[16 * 16 * 4];

} // namespace win32
} // namespace kivo
