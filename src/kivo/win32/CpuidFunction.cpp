/*
 * Runs CPUID with leaf and sub-leaf both loaded, because some leaves choose their data by ECX.
 */
#include "kivo/win32/CpuidFunction.h"

#include <cpuid.h>

namespace kivo {
namespace win32 {

CpuidRegisters executeCpuid(uint32_t leaf, uint32_t subLeaf) {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid_count(leaf, subLeaf, eax, ebx, ecx, edx);
    return CpuidRegisters{eax, ebx, ecx, edx};
}

} // namespace win32
} // namespace kivo
