#include "kivo/CXmlValueStoreFactory.h"

namespace kivo {

CXmlValueStoreFactory::CXmlValueStoreFactory() {}

} // namespace kivo
