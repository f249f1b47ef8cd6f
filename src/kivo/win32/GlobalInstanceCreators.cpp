// The default configuration of the global instance registry: which class
// serves each kind, and the plug-ins its creator registers, in order.

#include "kivo/CGlobalObjFactory.h"
#include "kivo/win32/CMutexFactory.h"
#include "kivo/win32/CSignalFactory.h"

namespace kivo {

// Not a registry entry: the registry and createMutex each call it directly.
template <>
P<IMutexFactory> createGlobalInstance<IMutexFactory>() {
    return make<win32::CMutexFactory>();
}

template <>
P<ISignalFactory> createGlobalInstance<ISignalFactory>() {
    return make<win32::CSignalFactory>();
}

} // namespace kivo
