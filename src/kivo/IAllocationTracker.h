// Tells its listeners of the library's large memory blocks (the pixel
// buffers of images) as they are allocated and released.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IAllocationTracker : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<IAllocationTracker> createGlobalInstance<IAllocationTracker>();

} // namespace kivo
