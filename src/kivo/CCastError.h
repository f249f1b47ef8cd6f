// Raised when an object that must yield an interface does not: names the
// object's class and the target class.
#pragma once

#include "kivo/CObjectError.h"

namespace kivo {

class CCastError : public CObjectError {
public:
    // object must not be null: the message names its dynamic class.
    CCastError(const IBase* object, const std::type_info& target);
};

} // namespace kivo
