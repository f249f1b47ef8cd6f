#include "kivo/CJsonValueStoreFactory.h"

namespace kivo {

CJsonValueStoreFactory::CJsonValueStoreFactory() {}

P<IValueStore> CJsonValueStoreFactory::open(const IURI& uri, uint32_t mode) {
    return nullptr;
}

} // namespace kivo
