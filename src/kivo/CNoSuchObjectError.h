// Raised when a looked-up object does not exist.
#pragma once

#include "kivo/CError.h"

namespace kivo {

class CNoSuchObjectError : public CError {
public:
    // A null message reads "No such object."; an empty one stays empty.
    explicit CNoSuchObjectError(const String& message);
};

} // namespace kivo
