// A URI as the library reads it; the URI text itself is IBase::toString.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IURI : public virtual IBase {
public:
    // A new, independent copy of this URI.
    virtual P<IURI> clone() const = 0;
};

} // namespace kivo
