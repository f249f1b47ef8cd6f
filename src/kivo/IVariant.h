// One node of a JSON document held in memory: an object (CVariantMap), an
// array, a string, a number, a boolean or null. Callers reach the concrete
// class with cast<T> and use its own operations.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class IVariant : public virtual IBase {
public:
    // The node as plain text for people and logs; not JSON.
    virtual String asString() const = 0;
    // A new, independent copy of the node and of everything below it.
    virtual P<IVariant> clone() const = 0;
};

} // namespace kivo
