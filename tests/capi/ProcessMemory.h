// The host test program's own memory, as a host measures a leak.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstddef>

namespace kivo {
namespace test {

// The process's private bytes (its commit charge); 0 when unknown. Windows
// reports the same count as PrivateUsage, which Wine leaves at 0.
inline size_t privateBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.PagefileUsage;
}

} // namespace test
} // namespace kivo
