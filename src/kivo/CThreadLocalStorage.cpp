#include "kivo/CThreadLocalStorage.h"

namespace kivo {

CThreadLocalStorage::CThreadLocalStorage() {}

} // namespace kivo
