// GetAdaptersAddresses as the system hub calls it. Tests put a function of
// their own here to hand the hub adapters and buffer answers that no test
// machine has.
#pragma once

#include <winsock2.h>
#include <iphlpapi.h>

namespace kivo {
namespace win32 {

using GetAdaptersAddressesFunction = ULONG(WINAPI*)(ULONG family, ULONG flags, PVOID reserved,
                                                    PIP_ADAPTER_ADDRESSES addresses, PULONG size);

// ::GetAdaptersAddresses unless a test has put another function here.
GetAdaptersAddressesFunction& adaptersAddressesFunction();

} // namespace win32
} // namespace kivo
