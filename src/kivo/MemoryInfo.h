// Memory figures of the process and the machine, in bytes.
#pragma once

#include <cstdint>

namespace kivo {

struct MemoryInfo {
    // The process's virtual address space, and its unreserved, uncommitted part.
    uint64_t totalVirtual;
    uint64_t availableVirtual;
    // The machine's physical memory, and what of it is available now.
    uint64_t totalPhysical;
    uint64_t availablePhysical;
};

} // namespace kivo
