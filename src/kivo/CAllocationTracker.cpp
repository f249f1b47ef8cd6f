#include "kivo/CAllocationTracker.h"

namespace kivo {

CAllocationTracker::CAllocationTracker() {}

} // namespace kivo
