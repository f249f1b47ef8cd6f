// The global stream registry: a stream factory that asks its own factories,
// in the order of registration, and hands out the first stream one of them
// opens. It never looks at a URI itself; the disk factory, registered first
// by the registry, serves "file" URIs and URIs without a scheme.
#pragma once

#include "kivo/IStreamFactory.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IStreamManager : public virtual IStreamFactory {
public:
    // Appends factory to the factories asked last and keeps a reference; a
    // factory added twice is asked twice.
    virtual void addStreamFactory(IStreamFactory* factory) = 0;
    // Removes the first registration of factory; an unknown one changes nothing.
    virtual void removeStreamFactory(IStreamFactory* factory) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IStreamManager> createGlobalInstance<IStreamManager>();

// The global stream manager's open forms, arguments and errors unchanged.
P<IInStream> openInStream(const IURI& uri, int32_t shareMode);
P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose);

} // namespace kivo
