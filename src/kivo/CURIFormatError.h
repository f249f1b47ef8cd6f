// Raised by readers of scheme-specific URI content that find it malformed;
// the URI parser itself refuses no text.
#pragma once

#include "kivo/CURIError.h"

namespace kivo {

class CURIFormatError : public CURIError {
public:
    // Names the URI text; without a URI (null) a general text.
    explicit CURIFormatError(const IURI* uri = nullptr);
    CURIFormatError(const CURIFormatError& other) = default;
};

} // namespace kivo
