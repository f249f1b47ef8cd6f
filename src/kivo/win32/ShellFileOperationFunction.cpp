/*
 * Hands out one process-wide function pointer by reference, so an assignment redirects later
 * calls.
 */
#include "kivo/win32/ShellFileOperationFunction.h"

namespace kivo {
namespace win32 {

ShellFileOperationFunction& shellFileOperationFunction() {
    static ShellFileOperationFunction function = &::SHFileOperationW;
    return function;
}

} // namespace win32
} // namespace kivo
