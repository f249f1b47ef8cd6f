// Raised when a stream ends before the bytes a full read or skip asked for.
#pragma once

#include "kivo/CStreamError.h"

namespace kivo {

class CEndOfStreamError : public CStreamError {
public:
    // With a URI the message names it and the error keeps its own copy.
    explicit CEndOfStreamError(const IURI* uri = nullptr);
};

} // namespace kivo
