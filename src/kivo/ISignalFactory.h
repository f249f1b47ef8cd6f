// Makes signals; the global factory is a registry singleton.
#pragma once

#include "kivo/ISignal.h"
#include "kivo/P.h"

namespace kivo {

class ISignalFactory : public virtual IBase {
public:
    // A new signal, not set.
    virtual P<ISignal> createSignal() = 0;
};

// A new signal, not set, from the global signal factory.
P<ISignal> createSignal();

template <class I> P<I> createGlobalInstance();
template <> P<ISignalFactory> createGlobalInstance<ISignalFactory>();

} // namespace kivo
