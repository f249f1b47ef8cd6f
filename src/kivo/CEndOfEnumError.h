// Raised by every enumeration asked for an element past its end.
#pragma once

#include "kivo/CInvalidObjectStateError.h"

#include <typeinfo>

namespace kivo {

class CEndOfEnumError : public CInvalidObjectStateError {
public:
    // Both may be null; enumerations pass themselves as the object.
    explicit CEndOfEnumError(const IBase* object = nullptr, const std::type_info* objectType = nullptr);
};

} // namespace kivo
