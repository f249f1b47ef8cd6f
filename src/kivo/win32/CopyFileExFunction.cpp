/*
 * Keeps one process-wide pointer, returned by reference so that assignments reach later callers.
 */
#include "kivo/win32/CopyFileExFunction.h"

namespace kivo {
namespace win32 {

CopyFileExFunction& copyFileExFunction() {
    static CopyFileExFunction function = &::CopyFileExW;
    return function;
}

} // namespace win32
} // namespace kivo
