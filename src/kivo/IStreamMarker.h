// An opaque position mark of a resetable stream. Each stream class has its
// own marker interface beneath this one, and its reset accepts only those.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IStreamMarker : public virtual IBase {
public:
    virtual void noop() = 0;
};

} // namespace kivo
