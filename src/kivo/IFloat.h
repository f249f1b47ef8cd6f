// A boxed 32-bit floating-point number: a counted object holding one value, so that it can be
// stored, shared and cast like any other object.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IFloat : public virtual IBase {
public:
    virtual void set(float value) = 0;
    virtual float get() const = 0;
};

} // namespace kivo
