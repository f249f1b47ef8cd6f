// Makes native thread-local slots, each one system TLS index.
#pragma once

#include "kivo/IBase.h"
#include "kivo/ISimpleThreadLocalStorage.h"
#include "kivo/P.h"

namespace kivo {

class ISimpleThreadLocalStorageFactory : public virtual IBase {
public:
    virtual P<ISimpleThreadLocalStorage> create() = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<ISimpleThreadLocalStorageFactory> createGlobalInstance<ISimpleThreadLocalStorageFactory>();

} // namespace kivo
