/*
 * Keeps one process-wide writer, returned by reference so that it can be exchanged.
 */
#include "kivo/win32/DiskWriteFunction.h"

namespace kivo {
namespace win32 {

WriteFileFunction& diskWriteFunction() {
    static WriteFileFunction function = &::WriteFile;
    return function;
}

} // namespace win32
} // namespace kivo
