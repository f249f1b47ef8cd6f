#include "kivo/win32/CRegistryValueStoreFactory.h"

namespace kivo {
namespace win32 {

CRegistryValueStoreFactory::CRegistryValueStoreFactory() {}

} // namespace win32
} // namespace kivo
