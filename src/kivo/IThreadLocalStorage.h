// Values per thread: a raw pointer and a counted object for each thread.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IThreadLocalStorage : public virtual IBase {
public:
    virtual void setPointer(void* pointer) = 0;
    // The calling thread's pointer, null when none.
    virtual void* getPointer() = 0;
    // The store takes a reference to object (null allowed) and releases the one it replaces.
    virtual void set(IBase* object) = 0;
    // The calling thread's object, borrowed (no reference added); null when none.
    virtual IBase* get() = 0;
};

} // namespace kivo
