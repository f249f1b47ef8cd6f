// Opens byte streams for the URIs it serves; the stream manager hands each
// request to the first of its factories that accepts the URI.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IStreamFactory : public virtual IBase {
};

} // namespace kivo
