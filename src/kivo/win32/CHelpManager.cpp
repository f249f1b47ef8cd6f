#include "kivo/win32/CHelpManager.h"

namespace kivo {
namespace win32 {

CHelpManager::CHelpManager() {}

} // namespace win32
} // namespace kivo
