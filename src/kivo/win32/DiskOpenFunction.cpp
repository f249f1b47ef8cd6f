/*
 * Keeps one process-wide opener, returned by reference so that it can be exchanged.
 */
#include "kivo/win32/DiskOpenFunction.h"

namespace kivo {
namespace win32 {

CreateFileFunction& diskOpenFunction() {
    static CreateFileFunction function = &::CreateFileW;
    return function;
}

} // namespace win32
} // namespace kivo
