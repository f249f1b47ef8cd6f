// Small wrappers of the Windows interface shared by several subsystems:
// version tests, debugger output, sleeping and one-byte code-page conversion.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivo {
namespace win32 {

// True when the running version is at least the pair of its platform family;
// a pair holding -1 names a family in which the feature never exists.
bool isWindowsVersionAtLeast(uint32_t ntMajor, uint32_t ntMinor,
                             uint32_t otherMajor, uint32_t otherMinor);
// An NT-family Windows with exactly this major version and at least this minor.
bool isWindowsVersion(uint32_t major, uint32_t minor);
bool isWindowsNT();

// One line "kivo_trace: FILE (LINE)" (with " c=CONTEXT" when context is not empty)
// to the debugger output.
void debugTrace(int32_t line, const wchar_t* file, const wchar_t* context);

// The UTF-16 unit of one code-page byte, 0 when it cannot be converted.
wchar_t charToWide(char byte);

// One NUL-terminated text to the debugger output.
void outputDebugText(const wchar_t* text);

// Whether two runs of UTF-16 units name the same file as Windows compares
// names: ordinal, each unit folded to upper case (so U+212A KELVIN SIGN is
// not "K"), not by any locale or lower-case table.
bool equalsAsFileNames(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength);

void sleepMilliseconds(uint32_t milliseconds);
void breakIfDebuggerPresent();

// A Windows thread-local slot of the library's own, for per-thread flags on
// hot paths where a thread_local of the runtime costs a lock; never given
// back. kNoThreadSlot when Windows has none left.
constexpr uint32_t kNoThreadSlot = 0xFFFFFFFFu;
uint32_t allocateThreadSlot();
// The value of a slot above the thread block's 64; see getThreadSlotValue.
void* getExpansionThreadSlotValue(uint32_t slot);
// The calling thread's value (null when never set); the thread's Windows
// last error stays as it was. The first 64 slots sit in the thread's own
// block, where TlsGetValue reads them too: read there inline, a value costs
// two instructions and no call.
inline void* getThreadSlotValue(uint32_t slot) {
#if defined(__i386__)
    if (slot < 64) {
        const char* block;
        // fs:0x18 holds the block's own address; its slots start at 0xE10.
        __asm__ __volatile__("movl %%fs:0x18, %0" : "=r"(block));
        return reinterpret_cast<void* const*>(block + 0xE10)[slot];
    }
#endif
    return getExpansionThreadSlotValue(slot);
}
void setThreadSlotValue(uint32_t slot, void* value);

} // namespace win32
} // namespace kivo
