// The test programs' unhandled-exception filter: a test that faults prints the
// exception code, the faulting address and its module, and the process ends
// at once with a failing exit code, instead of waiting in Wine's debugger
// until ctest's time-out.
#pragma once

namespace kivo {
namespace test {

void installCrashFilter();

// The argument that makes a test program fault on purpose (writing to address
// 0x10) right after installing the filter: the harness test of the filter
// starts its own program with it.
inline const char* const kCrashOnPurposeArgument = "--kivo-crash-on-purpose";

} // namespace test
} // namespace kivo
