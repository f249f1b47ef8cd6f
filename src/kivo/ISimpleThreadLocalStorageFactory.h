// Makes native thread-local slots, each one system TLS index.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class ISimpleThreadLocalStorageFactory : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<ISimpleThreadLocalStorageFactory> createGlobalInstance<ISimpleThreadLocalStorageFactory>();

} // namespace kivo
