/*
 * Forwards to the global signal factory, fetched anew on each call.
 */
#include "kivo/ISignalFactory.h"

#include "kivo/CGlobalObjFactory.h"

namespace kivo {

P<ISignal> createSignal() {
    return getGlobalInstance<ISignalFactory>()->createSignal();
}

} // namespace kivo
