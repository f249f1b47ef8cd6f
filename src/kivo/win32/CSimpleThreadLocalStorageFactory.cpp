/*
 * Returns a new slot with a TLS index of its own from create(); the factory keeps no state.
 */
#include "kivo/win32/CSimpleThreadLocalStorageFactory.h"

#include "kivo/win32/CSimpleThreadLocalStorage.h"

namespace kivo {
namespace win32 {

CSimpleThreadLocalStorageFactory::CSimpleThreadLocalStorageFactory() {}

P<ISimpleThreadLocalStorage> CSimpleThreadLocalStorageFactory::create() {
    return make<CSimpleThreadLocalStorage>();
}

} // namespace win32
} // namespace kivo
