// A read-only enumeration: hands out the elements of a collection one at a
// time. next past the end raises CEndOfEnumError.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IConstEnum : public virtual IBase {
public:
    // Whether next will yield an element.
    virtual bool hasMore() = 0;
    // The size of the whole enumeration (it does not fall as elements are
    // taken), or -1 when it cannot be told in advance.
    virtual int32_t getCount() = 0;
    // The next element, null elements allowed.
    virtual PC<IBase> next() = 0;
    // Starts again from the beginning.
    virtual void reset() = 0;
};

} // namespace kivo
