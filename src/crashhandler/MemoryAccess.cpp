/*
 * Asks the system about page states and the thread's stack bounds, so that a caller can check an
 * address before reading it.
 */
#include "crashhandler/MemoryAccess.h"

#include <windows.h>

namespace crashhandler {

namespace {

constexpr DWORD kReadableProtections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                       PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

} // namespace

size_t readableBytes(uintptr_t address, size_t wanted) {
    size_t readable = 0;
    while (readable < wanted) {
        const uintptr_t at = address + readable;
        // The sum wrapped past the top of the address space.
        if (at < address)
            break;
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof(region)) == 0)
            break;
        if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
            !(region.Protect & kReadableProtections))
            break;
        // A region at the very top can wrap its end to 0, which the next test catches.
        const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (regionEnd <= at)
            break;
        // May overshoot, hence the final minimum. From 0x00401FF8 with 16 wanted, a region ending
        // at 0x00402000 adds 8, and the next region decides the rest.
        readable += regionEnd - at;
    }
    return readable < wanted ? readable : wanted;
}

// gcc 12 takes the fs-relative read inside NtCurrentTeb for an access to an
// empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
StackRange currentThreadStack() {
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    return StackRange{reinterpret_cast<uintptr_t>(tib->StackLimit), reinterpret_cast<uintptr_t>(tib->StackBase)};
}
#pragma GCC diagnostic pop

} // namespace crashhandler
