// Makes native thread-local slots over Windows TLS indexes.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISimpleThreadLocalStorageFactory.h"

namespace kivo {
namespace win32 {

class CSimpleThreadLocalStorageFactory : public CObject,
                                         public virtual ISimpleThreadLocalStorageFactory {
public:
    CSimpleThreadLocalStorageFactory();
};

} // namespace win32
} // namespace kivo
