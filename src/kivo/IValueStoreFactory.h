// Opens value stores for the URIs it serves; the value-store manager hands
// each request to the first of its factories that accepts the URI.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IValueStoreFactory : public virtual IBase {
};

} // namespace kivo
