// Told by the allocation tracker of each large block that the library
// allocates or releases, with its size in bytes.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IAllocationTrackerListener : public virtual IBase {
public:
    virtual void onAllocation(int32_t bytes) = 0;
    virtual void onRelease(int32_t bytes) = 0;
};

} // namespace kivo
