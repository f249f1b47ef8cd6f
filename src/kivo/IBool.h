// A boxed boolean: a counted object holding one value, so that it can be
// stored, shared and cast like any other object.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IBool : public virtual IBase {
public:
    virtual void set(bool value) = 0;
    virtual bool get() const = 0;
};

} // namespace kivo
