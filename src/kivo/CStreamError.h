// Base of the failures of byte streams; carries the stream's URI when known.
#pragma once

#include "kivo/CURIError.h"

namespace kivo {

class CStreamError : public CURIError {
public:
    CStreamError(const String& message, const IURI* uri);
};

} // namespace kivo
