// Raised by an operation that moves data on a stream that has been closed.
#pragma once

#include "kivo/CStreamError.h"

namespace kivo {

class CStreamClosedError : public CStreamError {
public:
    CStreamClosedError();
};

} // namespace kivo
