// An enumeration that also hands out its elements for change.
#pragma once

#include "kivo/IConstEnum.h"

namespace kivo {

class IEnum : public virtual IConstEnum {
public:
    // The same element next would give, mutable; advances the same position.
    virtual P<IBase> nextMutable() = 0;
};

} // namespace kivo
