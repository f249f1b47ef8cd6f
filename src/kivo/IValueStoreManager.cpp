/*
 * Opens stores through the global manager, which is looked up on each call.
 */
#include "kivo/IValueStoreManager.h"

#include "kivo/CGlobalObjFactory.h"

namespace kivo {

P<IValueStore> openValueStore(const IURI& uri, uint32_t mode) {
    return getGlobalInstance<IValueStoreManager>()->open(uri, mode);
}

} // namespace kivo
