#include "kivo/CMutexHolder.h"

#include "kivo/IMutexFactory.h"

namespace kivo {

P<IMutex> createMutex() {
    // Made once on first use (during static initialisation at load) and
    // released when the process exits.
    static P<IMutexFactory> factory = createGlobalInstance<IMutexFactory>();
    return factory->createMutex();
}

CMutexHolder& getGlobalMutex() {
    static CMutexHolder mutex;
    return mutex;
}

namespace {
// Builds the process-wide mutex at load, before any host thread calls in.
const CMutexHolder& g_globalMutexAtLoad = getGlobalMutex();
} // namespace

} // namespace kivo
