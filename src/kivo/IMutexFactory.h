// Makes process-local and named system-wide mutexes. Not a registry entry:
// the registry itself needs mutexes, so its users build factories directly.
#pragma once

#include "kivo/IMutex.h"
#include "kivo/P.h"

namespace kivo {

class IMutexFactory : public virtual IBase {
public:
    virtual P<IMutex> createMutex() = 0;
    virtual P<IMutex> createGlobalMutex(const String& name) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IMutexFactory> createGlobalInstance<IMutexFactory>();

} // namespace kivo
