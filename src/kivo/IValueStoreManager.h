// The global value-store registry: a value-store factory that asks its own
// factories, in the order of registration, and hands out the first store one
// of them opens. It never looks at a URI itself.
#pragma once

#include "kivo/IValueStoreFactory.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IValueStoreManager : public virtual IValueStoreFactory {
public:
    // Appends factory to the factories asked last; keeps a reference to it.
    // A factory added twice is asked twice.
    virtual void addFactory(IValueStoreFactory* factory) = 0;
    // Removes the first registration of factory; an unknown one changes nothing.
    virtual void removeFactory(IValueStoreFactory* factory) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IValueStoreManager> createGlobalInstance<IValueStoreManager>();

// The global manager's open: null when no factory serves the URI;
// exceptions of the factory pass to the caller.
P<IValueStore> openValueStore(const IURI& uri, uint32_t mode);

} // namespace kivo
