// An object that can order itself against another object (strings, and the
// elements that arrays sort).
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IComparable : public virtual IBase {
public:
    // Below 0, 0 or above 0 as this object orders before, equal to or after other.
    virtual int32_t compare(const IBase* other) const = 0;
};

} // namespace kivo
