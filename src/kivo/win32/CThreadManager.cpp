#include "kivo/win32/CThreadManager.h"

namespace kivo {
namespace win32 {

CThreadManager::CThreadManager() {}

} // namespace win32
} // namespace kivo
