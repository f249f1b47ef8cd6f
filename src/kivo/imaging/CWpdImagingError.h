// A failure of a Windows Portable Devices call, or of the imaging file system
// itself: the step's message followed by where it was raised and the
// HRESULT by name and number.
#pragma once

#include "kivo/imaging/CImagingError.h"

#include <cstdint>

namespace kivo {
namespace imaging {

class CWpdImagingError : public CImagingError {
public:
    // The message ends with "Line: <line> (<file>)", a line feed and
    // "HRESULT = <name> (<signed value>)".
    CWpdImagingError(const String& message, const String& type, int32_t result, int32_t line, const String& file);
    CWpdImagingError(const CWpdImagingError& other) = default;

    // "S_OK", "E_POINTER" ... for the few results it knows, else "unknown".
    static const char* nameOfResult(int32_t result);
};

} // namespace imaging
} // namespace kivo
