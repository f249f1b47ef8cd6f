// Raised when image rows cannot be converted between two pixel formats. The
// message is "Error converting image data (details)." or, for null details,
// "Error converting image data."; the type stays that of CError.
#pragma once

#include "kivo/CError.h"

namespace kivo {
namespace gui {

class CImageConversionError : public CError {
public:
    explicit CImageConversionError(const String& details);
};

} // namespace gui
} // namespace kivo
