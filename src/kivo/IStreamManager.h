// The global stream registry: finds the stream factory that serves a URI,
// asking its factories in the order of registration.
#pragma once

#include "kivo/IStreamFactory.h"
#include "kivo/P.h"

namespace kivo {

class IStreamManager : public virtual IBase {
public:
    // Appends factory to the factories asked last; keeps a reference to it.
    virtual void addStreamFactory(IStreamFactory* factory) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IStreamManager> createGlobalInstance<IStreamManager>();

} // namespace kivo
