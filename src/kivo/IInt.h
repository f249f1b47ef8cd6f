// A boxed 32-bit integer: a counted object holding one value, so that it can be
// stored, shared and cast like any other object.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IInt : public virtual IBase {
public:
    virtual void set(int32_t value) = 0;
    virtual int32_t get() const = 0;
};

} // namespace kivo
