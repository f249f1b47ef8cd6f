#include "kivo/win32/CMailFactory.h"

namespace kivo {
namespace win32 {

CMailFactory::CMailFactory() {}

} // namespace win32
} // namespace kivo
