// A boxed 64-bit integer: a counted object holding one value, so that it can be
// stored, shared and cast like any other object.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IInt64 : public virtual IBase {
public:
    virtual void set(int64_t value) = 0;
    virtual int64_t get() const = 0;
};

} // namespace kivo
