#include "kivo/CJsonValueStoreFactory.h"

namespace kivo {

CJsonValueStoreFactory::CJsonValueStoreFactory() {}

} // namespace kivo
