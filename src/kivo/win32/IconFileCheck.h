// Checks of the icon bytes of host-named files before they reach the
// system's icon loader, which trusts the sizes an image header gives and
// reads past the bytes it was handed when they lie (a huge height ends the
// process inside user32). A file that fails holds no icon that can be loaded.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace kivo {
namespace win32 {

// One icon image as an icon file or an icon resource holds it, size bytes
// of which available can be read: a PNG image (left to the system), or an
// uncompressed bitmap of 1, 4, 8, 16, 24 or 32 bits a pixel, at least one
// pixel a side, whose header's height is twice the image's, whose colour
// table and pixels lie in the size bytes and whose mask lies in the
// available ones. Writers of 32-bit images may leave the mask out of the
// image's bytes, where the system then reads it from the bytes that follow,
// or out of the file, where the system takes the alpha instead.
bool isSoundIconImage(const uint8_t* bytes, size_t size, size_t available);

// An icon or cursor file: a directory of at least one entry that fits in the
// bytes, and entries whose bytes lie in the file and each hold a sound image.
bool isSoundIconDirectory(const uint8_t* bytes, size_t size);

// The file that LoadImageW reads with LR_LOADFROMFILE is a sound icon file.
bool isSoundIconFile(const wchar_t* path);

// An icon group resource of a module loaded as a data file, and every image
// it names, are sound; a module without that group has nothing to load.
bool isSoundIconGroup(HMODULE module, LPCWSTR group);

// What ExtractIconExW reads for the file (found as it finds it) and a
// position is sound: a sound icon file, or a module whose icon group at that
// position is sound. Files of other kinds fail.
bool isSoundIconSource(const wchar_t* path, int32_t position);

} // namespace win32
} // namespace kivo
