// Raised when the system runs out of memory for a request.
#pragma once

#include "kivo/CException.h"

namespace kivo {

class COutOfmemoryException : public CException {
public:
    // Type title "OutOfMemory"; a null message reads "Unspecified error".
    explicit COutOfmemoryException(const String& message);
};

} // namespace kivo
