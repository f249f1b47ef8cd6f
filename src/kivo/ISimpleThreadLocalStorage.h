// A native thread-local slot: one raw pointer per thread.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class ISimpleThreadLocalStorage : public virtual IBase {
public:
    virtual void set(void* pointer) = 0;
    // The calling thread's pointer, null when it never set one.
    virtual void* get() = 0;
};

} // namespace kivo
