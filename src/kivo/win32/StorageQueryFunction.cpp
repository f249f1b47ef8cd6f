/*
 * Keeps one replaceable pointer to DeviceIoControl, handed out by reference so that assignments
 * last.
 */
#include "kivo/win32/StorageQueryFunction.h"

namespace kivo {
namespace win32 {

DeviceIoControlFunction& storageQueryFunction() {
    static DeviceIoControlFunction function = &::DeviceIoControl;
    return function;
}

} // namespace win32
} // namespace kivo
