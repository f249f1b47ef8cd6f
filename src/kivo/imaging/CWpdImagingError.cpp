/*
 * Extends an imaging error's message with its source position and HRESULT, the latter named
 * through a small table.
 */
#include "kivo/imaging/CWpdImagingError.h"

#include "kivo/CStringFormat.h"

namespace kivo {
namespace imaging {

CWpdImagingError::CWpdImagingError(const String& message, const String& type, int32_t result, int32_t line,
                                   const String& file)
    : CImagingError(message, type) {
    CStringFormat position(String("Line: %d (%s)\nHRESULT = %s (%d)"));
    position.doInt(line, true);
    position.doString(file);
    position.doString(String(nameOfResult(result)));
    position.doInt(result, true);
    setMessage(getMessage() + position.toString());
}

const char* CWpdImagingError::nameOfResult(int32_t result) {
    // Failure codes are negative as int32_t, so the cast lets them match the unsigned labels:
    // -2147467261 becomes 0x80004003, E_POINTER.
    switch (static_cast<uint32_t>(result)) {
    case 0x80040110u:
        return "CLASS_E_NOAGGREGATION";
    case 0x80004002u:
        return "E_NOINTERFACE";
    case 0x80004003u:
        return "E_POINTER";
    case 0x80040154u:
        return "REGDB_E_CLASSNOTREG";
    case 0u:
        return "S_OK";
    default:
        return "unknown";
    }
}

} // namespace imaging
} // namespace kivo
