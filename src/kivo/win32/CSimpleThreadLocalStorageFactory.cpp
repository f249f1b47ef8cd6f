#include "kivo/win32/CSimpleThreadLocalStorageFactory.h"

namespace kivo {
namespace win32 {

CSimpleThreadLocalStorageFactory::CSimpleThreadLocalStorageFactory() {}

} // namespace win32
} // namespace kivo
