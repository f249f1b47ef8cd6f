// A boxed 64-bit floating-point number: a counted object holding one value, so that it can be
// stored, shared and cast like any other object.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IDouble : public virtual IBase {
public:
    virtual void set(double value) = 0;
    virtual double get() const = 0;
};

} // namespace kivo
