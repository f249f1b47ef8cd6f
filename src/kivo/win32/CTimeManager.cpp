#include "kivo/win32/CTimeManager.h"

#include <windows.h>

namespace kivo {
namespace win32 {

CTimeManager::CTimeManager() {}

int64_t CTimeManager::getTimeMillis() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    int64_t ticks = (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (ticks - 94354848000000000LL) / 10000;
}

} // namespace win32
} // namespace kivo
