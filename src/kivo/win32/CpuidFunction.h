// The CPUID instruction as the processor information executes it. Tests
// put a table of their own in its place to play processors this machine
// is not.
#pragma once

#include <cstdint>

namespace kivo {
namespace win32 {

struct CpuidRegisters {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
};

using CpuidFunction = CpuidRegisters (*)(uint32_t leaf, uint32_t subLeaf);

// The instruction itself.
CpuidRegisters executeCpuid(uint32_t leaf, uint32_t subLeaf);

} // namespace win32
} // namespace kivo
