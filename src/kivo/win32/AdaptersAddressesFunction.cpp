/*
 * Holds the replaceable pointer to GetAdaptersAddresses; assigning through the returned reference
 * redirects later calls.
 */
#include "kivo/win32/AdaptersAddressesFunction.h"

namespace kivo {
namespace win32 {

GetAdaptersAddressesFunction& adaptersAddressesFunction() {
    static GetAdaptersAddressesFunction function = &::GetAdaptersAddresses;
    return function;
}

} // namespace win32
} // namespace kivo
