/*
 * Gives a new JSON store to a caller whose URI passes both the scheme and the extension test,
 * otherwise null.
 */
#include "kivo/CJsonValueStoreFactory.h"

#include "kivo/CJsonValueStore.h"

namespace kivo {

CJsonValueStoreFactory::CJsonValueStoreFactory() {}

P<IValueStore> CJsonValueStoreFactory::open(const IURI& uri, uint32_t mode) {
    if (!uri.hasScheme(String("file")) || !uri.hasFileExtension(String(".json")))
        return nullptr;
    return P<IValueStore>(make<CJsonValueStore>(uri, mode));
}

} // namespace kivo
