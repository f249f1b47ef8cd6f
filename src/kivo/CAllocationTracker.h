// The global allocation tracker.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IAllocationTracker.h"

namespace kivo {

class CAllocationTracker : public CObject, public virtual IAllocationTracker {
public:
    CAllocationTracker();
};

} // namespace kivo
