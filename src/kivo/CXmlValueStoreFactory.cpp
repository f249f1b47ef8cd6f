/*
 * Answers null unless the URI passes both tests; otherwise the store gets a new CURI built from
 * the caller's, with the mode unchanged.
 */
#include "kivo/CXmlValueStoreFactory.h"

#include "kivo/CURI.h"
#include "kivo/CXmlValueStore.h"

namespace kivo {

CXmlValueStoreFactory::CXmlValueStoreFactory() {}

P<IValueStore> CXmlValueStoreFactory::open(const IURI& uri, uint32_t mode) {
    if (!uri.hasScheme(String("file")) || !uri.hasFileExtension(String(".xml")))
        return nullptr;
    return P<IValueStore>(make<CXmlValueStore>(CURI(&uri), mode));
}

} // namespace kivo
