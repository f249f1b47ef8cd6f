// What the system reports about one network adapter. Adapter objects are
// immutable snapshots and may be read from any thread.
#pragma once

#include "kivo/CMacAddress.h"
#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class INetworkAdapterInformation : public virtual IBase {
public:
    virtual String getDescription() const = 0;
    virtual String getFriendlyName() const = 0;
    // The DNS suffix of the adapter's connection.
    virtual String getDnsSuffix() const = 0;
    // Never null: six zero bytes for an adapter without hardware address.
    virtual P<CMacAddress> getMacAddress() const = 0;
    virtual bool isDhcpEnabled() const = 0;
};

} // namespace kivo
