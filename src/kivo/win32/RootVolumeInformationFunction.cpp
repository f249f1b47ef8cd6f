/*
 * Hands out one process-wide function pointer by reference, so an assignment redirects later
 * calls.
 */
#include "kivo/win32/RootVolumeInformationFunction.h"

namespace kivo {
namespace win32 {

GetVolumeInformationFunction& rootVolumeInformationFunction() {
    static GetVolumeInformationFunction function = &::GetVolumeInformationW;
    return function;
}

} // namespace win32
} // namespace kivo
