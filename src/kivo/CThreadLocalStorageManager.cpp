#include "kivo/CThreadLocalStorageManager.h"

namespace kivo {

CThreadLocalStorageManager::CThreadLocalStorageManager() {}

} // namespace kivo
