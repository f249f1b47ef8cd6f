// The common base of the imaging devices' errors; never raised itself.
#pragma once

#include "kivo/CError.h"

namespace kivo {
namespace imaging {

class CImagingError : public CError {
public:
    // An empty message or type title reads as a missing one.
    CImagingError(const String& message, const String& type);
    CImagingError(const CImagingError& other) = default;
};

} // namespace imaging
} // namespace kivo
