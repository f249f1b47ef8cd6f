// The one check of every Windows Portable Devices result: anything but S_OK,
// the success code S_FALSE included, raises CWpdImagingError with the step's
// message and the place of the call.
#pragma once

#include "kivo/String.h"

#include <windows.h>

namespace kivo {
namespace imaging {
namespace win32 {

// file: terminated code-page text.
void throwIfFailed(int line, const char* file, HRESULT result, const String& message);

// The file name of a source path, without its folders.
constexpr const char* sourceFileName(const char* path, const char* name = nullptr) {
    return !*path ? (name ? name : path)
                  : sourceFileName(path + 1, (*path == '/' || *path == '\\') ? path + 1 : name);
}

} // namespace win32
} // namespace imaging
} // namespace kivo

#define KIVO_WPD_CHECK(result, message)                                                                     \
    ::kivo::imaging::win32::throwIfFailed(__LINE__, ::kivo::imaging::win32::sourceFileName(__FILE__), (result), \
                                          ::kivo::String(message))
