// A network adapter as Windows describes it: whether it is a physical
// component and on which bus it sits, from its entry in the registry's
// network-adapter class key.
//
// Adapters compare by bus type, the larger bus type first in an ascending
// sort; physical adapters sort before the others.
#pragma once

#include "kivo/IComparable.h"
#include "kivo/INetworkAdapterInformation.h"

#include <cstdint>

namespace kivo {
namespace win32 {

class IWin32NetworkAdapterInformation : public virtual INetworkAdapterInformation, public virtual IComparable {
public:
    virtual bool isPhysical() const = 0;
    // Always the opposite of isPhysical.
    virtual bool isVirtual() const = 0;
    // The entry's "BusType" as a number: 0 without one, -1 when it is no
    // decimal number.
    virtual int32_t getBusType() const = 0;
};

} // namespace win32
} // namespace kivo
