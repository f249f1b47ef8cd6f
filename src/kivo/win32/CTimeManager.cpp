#include "kivo/win32/CTimeManager.h"

namespace kivo {
namespace win32 {

CTimeManager::CTimeManager() {}

} // namespace win32
} // namespace kivo
