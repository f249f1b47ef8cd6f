// The global value-store registry: opens the settings store of a URI through
// the first factory that accepts it, asking in the order of registration.
#pragma once

#include "kivo/IValueStoreFactory.h"
#include "kivo/P.h"

namespace kivo {

class IValueStoreManager : public virtual IBase {
public:
    // Appends factory to the factories asked last; keeps a reference to it.
    virtual void addFactory(IValueStoreFactory* factory) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IValueStoreManager> createGlobalInstance<IValueStoreManager>();

} // namespace kivo
