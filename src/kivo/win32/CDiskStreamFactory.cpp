#include "kivo/win32/CDiskStreamFactory.h"

namespace kivo {
namespace win32 {

CDiskStreamFactory::CDiskStreamFactory() {}

} // namespace win32
} // namespace kivo
