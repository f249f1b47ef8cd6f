// Which memory the crash report may read: the faulting process's state is
// unknown, so every read of memory that the exception's context points to is
// checked first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crashhandler {

// How many of the wanted bytes from address on can be read: committed pages
// that allow reading and are no guard pages. Asks the system for the pages'
// state instead of touching them, so a guard page of a stack keeps its guard.
size_t readableBytes(uintptr_t address, size_t wanted);

inline bool isReadable(uintptr_t address, size_t size) {
    return readableBytes(address, size) == size;
}

// The range of the calling thread's stack, from its lowest committed byte
// (included) to its base (excluded).
struct StackRange {
    uintptr_t low;
    uintptr_t high;
};
StackRange currentThreadStack();

} // namespace crashhandler
