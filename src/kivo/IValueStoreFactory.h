// Opens value stores for the URIs it serves; the value-store manager hands
// each request to the first of its factories that accepts the URI.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IURI.h"
#include "kivo/IValueStore.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IValueStoreFactory : public virtual IBase {
public:
    // A new store for uri opened with mode (ValueStoreMode), or null when
    // this factory does not serve the URI. A URI it serves but cannot open
    // is an exception, never null.
    virtual P<IValueStore> open(const IURI& uri, uint32_t mode) = 0;
};

} // namespace kivo
