// Raised when text cannot be read as the value it should hold.
#pragma once

#include "kivo/CError.h"

namespace kivo {

class CParseError : public CError {
public:
    // A null message reads "Unspecified error".
    explicit CParseError(const String& message);
};

} // namespace kivo
