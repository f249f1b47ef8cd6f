/*
 * Turns one adapter record from Windows into a lasting description and orders such descriptions.
 * The constructor copies names, suffix, address and DHCP flag out of the record, so the record may
 * be freed afterwards. In between it searches the registry class key for the entry of the same
 * adapter, which supplies the physical flag and the bus type. Those two values alone decide the
 * order in compare.
 */
#include "kivo/win32/CNetworkAdapterInformation.h"

#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInt.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IValueStoreManager.h"
#include "kivo/ValueStoreMode.h"

#include <algorithm>
#include <cstring>

namespace kivo {
namespace win32 {

namespace {

// The platform's physical-component flag in an entry's "Characteristics".
constexpr int32_t kPhysicalComponent = 0x4;

String wideOrEmpty(const wchar_t* text) {
    return text ? String::fromWChar(text) : String();
}

// Text that is no decimal number gives -1, which compare ranks behind bus type 0.
int32_t busTypeOf(const String& text) {
    try {
        return CInt::parse(text, 10);
    } catch (const CException&) {
        return -1;
    }
}

} // namespace

CNetworkAdapterInformation::CNetworkAdapterInformation(const IP_ADAPTER_ADDRESSES& record,
                                                       const String& classKeyURI) {
    String adapterName = record.AdapterName ? String::fromCodePage(record.AdapterName) : String();
    m_description = wideOrEmpty(record.Description);
    // Description and friendly name each fall back to the adapter name, so they are empty only if
    // that is empty too.
    if (m_description->isEmpty())
        m_description = adapterName;
    m_friendlyName = wideOrEmpty(record.FriendlyName);
    if (m_friendlyName->isEmpty())
        m_friendlyName = adapterName;

    // The registry only adds detail: an adapter is reported without it.
    try {
        // Values set before an exception stay: if reading the bus type fails, the physical flag is
        // kept and the bus type remains 0.
        readClassKeyEntry(adapterName, classKeyURI);
    } catch (...) {
    }

    m_dnsSuffix = wideOrEmpty(record.DnsSuffix);
    if (record.PhysicalAddressLength != 0) {
        // A shorter address is padded with zero bytes rather than read past its end.
        uint8_t bytes[CMacAddress::kByteCount] = {};
        std::memcpy(bytes, record.PhysicalAddress,
                    std::min<size_t>(record.PhysicalAddressLength, CMacAddress::kByteCount));
        m_macAddress = CMacAddress::create(bytes);
    } else {
        m_macAddress = CMacAddress::create("00-00-00-00-00-00");
    }
    m_dhcpEnabled = (record.Flags & IP_ADAPTER_DHCP_ENABLED) != 0;
}

void CNetworkAdapterInformation::readClassKeyEntry(const String& adapterName, const String& classKeyURI) {
    P<IValueStore> classKey =
        getGlobalInstance<IValueStoreManager>()->open(*CURI::create(classKeyURI), ValueStoreMode::kRead);
    if (!classKey)
        return;
    P<IConstEnum> names = classKey->getSubValueStoreNames();
    while (names->hasMore()) {
        String name(cast<IString>(names->next().get()));
        P<IValueStore> entry = classKey->openSubValueStore(name, ValueStoreMode::kRead);
        if (!entry)
            continue;
        // Sub-keys are walked until one carries this adapter's name in any letter case; the first
        // match ends the search.
        if (!entry->loadString(String("NetCfgInstanceId"), String())->equalsIgnoreCase(*adapterName))
            continue;
        // A missing value reads as -1: every bit set, so physical.
        m_physical = (entry->loadInt(String("Characteristics"), -1) & kPhysicalComponent) != 0;
        // An absent bus type gives 0, while one that cannot be parsed gives -1.
        m_busType = entry->hasValue(String("BusType")) ? busTypeOf(entry->loadString(String("BusType"), String("-1")))
                                                       : 0;
        return;
    }
}

int32_t CNetworkAdapterInformation::compare(const IBase* other) const {
    const IWin32NetworkAdapterInformation* adapter = cast<IWin32NetworkAdapterInformation>(other);
    if (!adapter)
        return 1;
    // A negative result puts this adapter first. The physical flag outranks the bus type, so a
    // physical adapter on bus 0 precedes a virtual one on bus 5.
    if (m_physical != adapter->isPhysical())
        return m_physical ? -1 : 1;
    if (m_busType == adapter->getBusType())
        return 0;
    // The larger bus type comes first: 5 against 0 gives -1, and 0 against 5 gives 1.
    return m_busType < adapter->getBusType() ? 1 : -1;
}

} // namespace win32
} // namespace kivo
