// The default configuration of the global instance registry: which class
// serves each kind.

#include "kivo/CGlobalObjFactory.h"
#include "kivo/win32/CMutexFactory.h"

namespace kivo {

// Not a registry entry: the registry and createMutex each call it directly.
template <>
P<IMutexFactory> createGlobalInstance<IMutexFactory>() {
    return make<win32::CMutexFactory>();
}

} // namespace kivo
