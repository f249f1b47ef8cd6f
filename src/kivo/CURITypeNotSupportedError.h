// Raised when a service is handed a URI of a scheme or form it does not serve.
#pragma once

#include "kivo/CURIError.h"

namespace kivo {

class CURITypeNotSupportedError : public CURIError {
public:
    // Names the URI text; without a URI a general text.
    explicit CURITypeNotSupportedError(const IURI* uri);
};

} // namespace kivo
