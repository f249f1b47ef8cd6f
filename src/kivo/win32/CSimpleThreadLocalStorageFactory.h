// Makes native thread-local slots over Windows TLS indexes; the registry's
// default for ISimpleThreadLocalStorageFactory.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISimpleThreadLocalStorageFactory.h"

namespace kivo {
namespace win32 {

class CSimpleThreadLocalStorageFactory : public CObject,
                                         public virtual ISimpleThreadLocalStorageFactory {
public:
    CSimpleThreadLocalStorageFactory();

    P<ISimpleThreadLocalStorage> create() override;
};

} // namespace win32
} // namespace kivo
