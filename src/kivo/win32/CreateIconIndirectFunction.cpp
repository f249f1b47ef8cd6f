/*
 * Keeps one pointer for the whole process; assigning through the returned reference redirects
 * later calls.
 */
#include "kivo/win32/CreateIconIndirectFunction.h"

namespace kivo {
namespace win32 {

CreateIconIndirectFunction& createIconIndirectFunction() {
    static CreateIconIndirectFunction function = &::CreateIconIndirect;
    return function;
}

} // namespace win32
} // namespace kivo
