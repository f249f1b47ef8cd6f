/*
 * Throws CWpdImagingError with the raw HRESULT, line and decoded file name when a result differs
 * from S_OK, and otherwise returns quietly.
 */
#include "kivo/imaging/win32/ThrowIfFailed.h"

#include "kivo/imaging/CWpdImagingError.h"

namespace kivo {
namespace imaging {
namespace win32 {

void throwIfFailed(int line, const char* file, HRESULT result, const String& message) {
    if (result == S_OK)
        return;
    throw CWpdImagingError(message, String("CWpdImagingError"), result, line, String::fromCodePage(file));
}

} // namespace win32
} // namespace imaging
} // namespace kivo
