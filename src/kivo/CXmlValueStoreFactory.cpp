#include "kivo/CXmlValueStoreFactory.h"

namespace kivo {

CXmlValueStoreFactory::CXmlValueStoreFactory() {}

P<IValueStore> CXmlValueStoreFactory::open(const IURI& uri, uint32_t mode) {
    return nullptr;
}

} // namespace kivo
