/*
 * Lets callers start a thread without fetching the global thread manager themselves.
 */
#include "kivo/IThreadManager.h"

#include "kivo/CGlobalObjFactory.h"

namespace kivo {

P<IThread> createThread(const TMemberCallback& procedure) {
    return getGlobalInstance<IThreadManager>()->createThread(procedure);
}

} // namespace kivo
