// One network adapter, built from the adapter-addresses record that
// GetAdaptersAddresses reports for it, plus its entry in the registry's
// network-adapter class key (found by the adapter name, the interface GUID).
// Immutable after construction, so it carries no lock.
#pragma once

#include "kivo/CObject.h"
#include "kivo/win32/IWin32NetworkAdapterInformation.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <cstdint>

namespace kivo {
namespace win32 {

class CNetworkAdapterInformation : public CObject, public virtual IWin32NetworkAdapterInformation {
public:
    // The class key of network adapters, whose numbered sub-keys describe one adapter each.
    static constexpr const char* kNetworkClassKeyURI =
        "registry:HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Control/Class/{4D36E972-E325-11CE-BFC1-08002BE10318}";

    // classKeyURI is the value-store URI of the class key to search. An
    // adapter that no readable entry names is not physical, on bus type 0.
    explicit CNetworkAdapterInformation(const IP_ADAPTER_ADDRESSES& record,
                                        const String& classKeyURI = String(kNetworkClassKeyURI));

    String getDescription() const override { return m_description; }
    String getFriendlyName() const override { return m_friendlyName; }
    String getDnsSuffix() const override { return m_dnsSuffix; }
    P<CMacAddress> getMacAddress() const override { return m_macAddress; }
    bool isDhcpEnabled() const override { return m_dhcpEnabled; }

    bool isPhysical() const override { return m_physical; }
    bool isVirtual() const override { return !m_physical; }
    int32_t getBusType() const override { return m_busType; }

    // 1 for an object that is no Windows network adapter. Of two adapters
    // the physical one comes first; with the same flag, the larger bus type.
    int32_t compare(const IBase* other) const override;

private:
    void readClassKeyEntry(const String& adapterName, const String& classKeyURI);

    String m_description;
    String m_friendlyName;
    String m_dnsSuffix;
    int32_t m_busType = 0;
    bool m_physical = false;
    bool m_dhcpEnabled = false;
    P<CMacAddress> m_macAddress;
};

} // namespace win32
} // namespace kivo
