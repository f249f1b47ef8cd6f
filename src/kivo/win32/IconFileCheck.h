// Checks of the icon bytes of host-named files before they reach the
// system's icon loaders, which trust the counts, offsets and sizes a file
// gives and read past its bytes when they lie (a huge image height, or a
// module's resource section moved into other data, ends the process inside
// user32). A file that fails holds no icon that can be loaded.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

// A module file (32- or 64-bit, or 16-bit for positions) whose headers and
// resource directories lead, inside the file, to the icon group an index of
// ExtractIconExW names (a position from 0, or the negative of a resource id),
// however the system's readers find sections, groups and languages, and
// every icon image of every language of that group is sound. A module
// without that group fails: nothing of it may reach the system's readers.
bool isSoundIconModule(const uint8_t* bytes, size_t size, int32_t index);

// The file the system reads for the path and index, found as ExtractIconExW
// finds it, or for a resource id with ".dll" added to a name without an
// extension, as the loader does (the path found is stored in found when
// given), is a sound icon file, or a module that is sound for the index.
// Files of other kinds fail.
bool isSoundIconSource(const wchar_t* path, int32_t index, std::wstring* found = nullptr);

} // namespace win32
} // namespace kivo
