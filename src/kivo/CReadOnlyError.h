// Raised when something read-only is asked to change.
#pragma once

#include "kivo/CError.h"

namespace kivo {

class CReadOnlyError : public CError {
public:
    explicit CReadOnlyError(const String& objectDescription);
};

} // namespace kivo
