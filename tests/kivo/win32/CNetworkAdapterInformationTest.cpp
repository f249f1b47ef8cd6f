/*
 * Builds network adapters from hand-made address records and a scratch registry key used as the
 * class key, then checks what each adapter reports. Texts, MAC address and the DHCP flag come from
 * the record. The physical flag and the bus type come from the registry entry whose
 * NetCfgInstanceId names the adapter, so the tests write their entries first and construct the
 * adapter afterwards. The last test runs the same class on the records and the registry of the
 * running system.
 */
#include "kivo/win32/CNetworkAdapterInformation.h"

#include "kivo/CMacAddress.h"
#include "kivo/Cast.h"

#include "kivo/TestText.h"
#include "kivo/win32/ScratchRegistryKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchRegistryKey;
using kivo::test::wideText;
using kivo::win32::CNetworkAdapterInformation;
using kivo::win32::IWin32NetworkAdapterInformation;

namespace {

const char kGuid[] = "{5F1C2A3B-0000-4000-8000-00AABBCCDDEE}";
// The same GUID as above in lower case. Written to the registry against the upper-case name in the
// record, it shows that the match ignores case.
const wchar_t kGuidLower[] = L"{5f1c2a3b-0000-4000-8000-00aabbccddee}";
const char kOtherGuid[] = "{0B0B0B0B-1111-4111-8111-111111111111}";

// A record as GetAdaptersAddresses reports it, with only what the adapter reads.
struct Record {
    IP_ADAPTER_ADDRESSES record = {};

    // The Windows structure has non-const text pointers, hence the casts. The record only points
    // at the texts, so they must outlive it; fields not set here stay zero or null.
    Record(const char* adapterName, const wchar_t* description, const wchar_t* friendlyName) {
        record.AdapterName = const_cast<char*>(adapterName);
        record.Description = const_cast<wchar_t*>(description);
        record.FriendlyName = const_cast<wchar_t*>(friendlyName);
        record.DnsSuffix = const_cast<wchar_t*>(L"");
    }
    // The array in the structure holds eight bytes and the copy does not check, so pass no more
    // than that. Bytes past the given ones keep their old content, which the MAC address test
    // uses.
    Record& address(std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), record.PhysicalAddress);
        record.PhysicalAddressLength = static_cast<ULONG>(bytes.size());
        return *this;
    }
};

// The class key of network adapters as the test's own key.
class CNetworkAdapterInformationTest : public ::testing::Test {
protected:
    // A numbered entry naming the adapter; BusType and Characteristics are set by the test.
    HKEY entry(const wchar_t* number, const std::wstring& netCfgInstanceId) {
        HKEY key = classKey.createSubKey(number);
        ScratchRegistryKey::setString(key, L"NetCfgInstanceId", netCfgInstanceId);
        return key;
    }
    // The record is gone when this returns, so the adapter has to take what it needs from it
    // during construction. Each call builds a new adapter that looks at the registry as it is by
    // then.
    P<CNetworkAdapterInformation> adapter(const char* adapterName = kGuid) {
        Record record(adapterName, L"Adapter", L"Connection");
        return make<CNetworkAdapterInformation>(record.record, classKeyURI());
    }
    String classKeyURI() {
        // Held in a member so that the characters outlive this call; the next call replaces them.
        m_uri = classKey.uri();
        return String::fromWChar(m_uri.c_str());
    }

    ScratchRegistryKey classKey;

private:
    std::wstring m_uri;
};

// Widens char by char, which is right for plain ASCII such as the GUIDs here and not for other
// encodings.
std::wstring wide(const char* text) {
    return std::wstring(text, text + strlen(text));
}

TEST_F(CNetworkAdapterInformationTest, KeepsTheTextsAndFlagsOfTheRecord) {
    Record record(kGuid, L"Intel(R) PRO/1000", L"Local Area Connection");
    record.record.DnsSuffix = const_cast<wchar_t*>(L"example.org");
    record.address({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    record.record.Flags = IP_ADAPTER_DHCP_ENABLED;
    P<CNetworkAdapterInformation> dhcp = make<CNetworkAdapterInformation>(record.record, classKeyURI());
    EXPECT_EQ(wideText(dhcp->getDescription()), L"Intel(R) PRO/1000");
    EXPECT_EQ(wideText(dhcp->getFriendlyName()), L"Local Area Connection");
    EXPECT_EQ(wideText(dhcp->getDnsSuffix()), L"example.org");
    EXPECT_EQ(wideText(dhcp->getMacAddress()->toString()), L"00-1A-2B-3C-4D-5E");
    EXPECT_TRUE(dhcp->isDhcpEnabled());

    // Every bit except the DHCP one is set, so a test for "any flag" would fail here.
    record.record.Flags = ~static_cast<ULONG>(IP_ADAPTER_DHCP_ENABLED);
    EXPECT_FALSE(make<CNetworkAdapterInformation>(record.record, classKeyURI())->isDhcpEnabled());
}

TEST_F(CNetworkAdapterInformationTest, EmptyTextsFallBackToTheAdapterName) {
    Record empty(kGuid, L"", L"");
    P<CNetworkAdapterInformation> adapter = make<CNetworkAdapterInformation>(empty.record, classKeyURI());
    EXPECT_EQ(wideText(adapter->getDescription()), wide(kGuid));
    EXPECT_EQ(wideText(adapter->getFriendlyName()), wide(kGuid));

    // Null texts must act like empty ones. The DNS suffix has no fallback to the adapter name: it
    // just becomes empty.
    Record missing(kGuid, nullptr, nullptr);
    missing.record.DnsSuffix = nullptr;
    adapter = make<CNetworkAdapterInformation>(missing.record, classKeyURI());
    EXPECT_EQ(wideText(adapter->getDescription()), wide(kGuid));
    EXPECT_EQ(wideText(adapter->getFriendlyName()), wide(kGuid));
    EXPECT_EQ(wideText(adapter->getDnsSuffix()), L"");
}

// Longer addresses are cut to six bytes, shorter ones filled up with zeros. Eight bytes ending in
// AA BB lose those two, and 0A 0B 0C 0D becomes 0A-0B-0C-0D-00-00.
TEST_F(CNetworkAdapterInformationTest, MacAddressIsTheFirstSixBytesOrZeros) {
    struct Case {
        std::vector<uint8_t> bytes;
        const wchar_t* expected;
    } const cases[] = {
        {{}, L"00-00-00-00-00-00"},
        {{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01}, L"DE-AD-BE-EF-00-01"},
        {{0x02, 0x00, 0x4C, 0x4F, 0x4F, 0x50, 0xAA, 0xBB}, L"02-00-4C-4F-4F-50"},
        {{0x0A, 0x0B, 0x0C, 0x0D}, L"0A-0B-0C-0D-00-00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Record record(kGuid, L"Adapter", L"Connection");
        // Fills the array with a visible value, so reading past the given length shows: the
        // four-byte case would end in 77-77 instead of 00-00.
        std::fill(std::begin(record.record.PhysicalAddress), std::end(record.record.PhysicalAddress), 0x77);
        record.address(c.bytes);
        P<CMacAddress> mac = make<CNetworkAdapterInformation>(record.record, classKeyURI())->getMacAddress();
        ASSERT_NE(mac, nullptr);
        EXPECT_EQ(wideText(mac->toString()), c.expected);
    }
}

TEST_F(CNetworkAdapterInformationTest, MatchingEntryGivesPhysicalFlagAndBusType) {
    enum Kind { kMissing, kDword, kText };
    // Only the field that fits the kind is used, and kMissing means the value is not written at
    // all. The rows leave out trailing fields, which are then zero or null.
    struct Value {
        Kind kind;
        uint32_t number;
        const wchar_t* text;
    };
    // An entry without Characteristics counts as physical; with one, bit 0x4 decides, so 0x84 is
    // physical and 0x1 is not. A missing BusType gives 0, while one that is no number or is stored
    // as a DWORD gives -1. Negative numbers in the text are kept, as -3 shows.
    struct Case {
        const char* what;
        Value characteristics;
        Value busType;
        bool physical;
        int32_t expectedBus;
    } const cases[] = {
        {"no Characteristics", {kMissing}, {kText, 0, L"5"}, true, 5},
        {"Characteristics 0x84", {kDword, 0x84}, {kText, 0, L"5"}, true, 5},
        {"Characteristics 0x1", {kDword, 0x1}, {kText, 0, L"5"}, false, 5},
        {"no BusType", {kDword, 0x4}, {kMissing}, true, 0},
        {"BusType x", {kDword, 0x4}, {kText, 0, L"x"}, true, -1},
        {"BusType -3", {kDword, 0x4}, {kText, 0, L"-3"}, true, -3},
        {"BusType as a DWORD", {kDword, 0x4}, {kDword, 5}, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new key for each case, so that a value written by one case cannot stand in for a
        // missing one in the next.
        ScratchRegistryKey fresh;
        HKEY other = fresh.createSubKey(L"0000");
        ScratchRegistryKey::setString(other, L"NetCfgInstanceId", wide(kOtherGuid));
        // The entry of the other adapter holds the opposite flag and bus 99. If the search took it
        // instead of the matching one, both the flag and the bus would come out wrong.
        ScratchRegistryKey::setDword(other, L"Characteristics", c.physical ? 0x1 : 0x4);
        ScratchRegistryKey::setString(other, L"BusType", L"99");
        HKEY key = fresh.createSubKey(L"0001");
        ScratchRegistryKey::setString(key, L"NetCfgInstanceId", kGuidLower);
        if (c.characteristics.kind == kDword)
            ScratchRegistryKey::setDword(key, L"Characteristics", c.characteristics.number);
        if (c.busType.kind == kDword)
            ScratchRegistryKey::setDword(key, L"BusType", c.busType.number);
        if (c.busType.kind == kText)
            ScratchRegistryKey::setString(key, L"BusType", c.busType.text);

        std::wstring uri = fresh.uri();
        Record record(kGuid, L"Adapter", L"Connection");
        P<CNetworkAdapterInformation> adapter =
            make<CNetworkAdapterInformation>(record.record, String::fromWChar(uri.c_str()));
        EXPECT_EQ(adapter->isPhysical(), c.physical);
        EXPECT_EQ(adapter->isVirtual(), !c.physical);
        EXPECT_EQ(adapter->getBusType(), c.expectedBus);
    }
}

TEST_F(CNetworkAdapterInformationTest, FirstMatchingEntryEndsTheSearch) {
    // Both entries name the same adapter but disagree on flag and bus. The lower-numbered one must
    // win whole: physical on bus 15, with nothing taken from the entry 0007.
    HKEY first = entry(L"0003", wide(kGuid));
    ScratchRegistryKey::setDword(first, L"Characteristics", 0x4);
    ScratchRegistryKey::setString(first, L"BusType", L"15");
    HKEY second = entry(L"0007", wide(kGuid));
    ScratchRegistryKey::setDword(second, L"Characteristics", 0x1);
    ScratchRegistryKey::setString(second, L"BusType", L"5");
    EXPECT_TRUE(adapter()->isPhysical());
    EXPECT_EQ(adapter()->getBusType(), 15);
}

TEST_F(CNetworkAdapterInformationTest, WithoutReadableEntryTheAdapterIsNotPhysicalOnBusZero) {
    // Only another adapter is listed, so its bus 5 must not be picked up. Not being found gives
    // "not physical", unlike a found entry that merely lacks Characteristics.
    HKEY other = entry(L"0000", wide(kOtherGuid));
    ScratchRegistryKey::setString(other, L"BusType", L"5");
    P<CNetworkAdapterInformation> unnamed = adapter();
    EXPECT_FALSE(unnamed->isPhysical());
    EXPECT_EQ(unnamed->getBusType(), 0);

    // A value the store refuses to read ends the registry step, not the adapter.
    HKEY broken = entry(L"0001", wide(kGuid));
    // The eight bytes would read as 4 in little-endian order, so a reader that accepted the type
    // would call the adapter physical. BusType is well formed, yet stays 0 because the failure
    // ends the whole step.
    ScratchRegistryKey::setRaw(broken, L"Characteristics", REG_QWORD, {4, 0, 0, 0, 0, 0, 0, 0});
    ScratchRegistryKey::setString(broken, L"BusType", L"5");
    P<CNetworkAdapterInformation> unreadable = adapter();
    EXPECT_FALSE(unreadable->isPhysical());
    EXPECT_EQ(unreadable->getBusType(), 0);
    EXPECT_EQ(wideText(unreadable->getDescription()), L"Adapter");

    // Here the class key itself does not exist, and the adapter must still be built with the same
    // defaults.
    Record record(kGuid, L"Adapter", L"Connection");
    std::wstring missing = classKey.uri(L"missing");
    P<CNetworkAdapterInformation> noClassKey =
        make<CNetworkAdapterInformation>(record.record, String::fromWChar(missing.c_str()));
    EXPECT_FALSE(noClassKey->isPhysical());
    EXPECT_EQ(noClassKey->getBusType(), 0);
}

TEST_F(CNetworkAdapterInformationTest, ComparesByPhysicalFlagThenLargerBusFirst) {
    struct Adapter {
        const char* guid;
        uint32_t characteristics;
        const wchar_t* busType;
    } const adapters[] = {
        {"{00000000-0000-0000-0000-000000000005}", 0x4, L"5"},
        {"{00000000-0000-0000-0000-000000000015}", 0x4, L"15"},
        {"{00000000-0000-0000-0000-00000000005B}", 0x4, L"5"},
        {"{00000000-0000-0000-0000-0000000000F5}", 0x1, L"5"},
    };
    std::vector<P<CNetworkAdapterInformation>> built;
    int number = 0;
    // All entries are written before the first adapter is built. The numbers become the subkey
    // names "0" to "3", in the order of the table.
    for (const Adapter& a : adapters) {
        HKEY key = entry(std::to_wstring(number++).c_str(), wide(a.guid));
        ScratchRegistryKey::setDword(key, L"Characteristics", a.characteristics);
        ScratchRegistryKey::setString(key, L"BusType", a.busType);
    }
    for (const Adapter& a : adapters)
        built.push_back(adapter(a.guid));
    // These refer to elements of the vector, so nothing may be added to it from here on.
    const P<CNetworkAdapterInformation>& bus5 = built[0];
    const P<CNetworkAdapterInformation>& bus15 = built[1];
    const P<CNetworkAdapterInformation>& alsoBus5 = built[2];
    const P<CNetworkAdapterInformation>& virtualBus5 = built[3];
    ASSERT_EQ(bus15->getBusType(), 15);
    ASSERT_FALSE(virtualBus5->isPhysical());

    // A result of -1 puts the left adapter first. Physical adapters come before the others, and
    // among equals the larger bus comes first: 15 against 5 gives -1. Different GUIDs with equal
    // flag and bus give 0, so 0 does not mean the same adapter. An object of another kind, or
    // null, gives 1.
    struct Case {
        const char* what;
        const CNetworkAdapterInformation* left;
        const IBase* right;
        int32_t expected;
    } const cases[] = {
        {"bus 5 against 15", bus5, bus15, 1},
        {"bus 15 against 5", bus15, bus5, -1},
        {"equal flags and buses", bus5, alsoBus5, 0},
        {"itself", bus5, bus5, 0},
        {"physical against not physical", bus5, virtualBus5, -1},
        {"not physical against physical", virtualBus5, bus5, 1},
        {"a MAC address", bus5, bus5->getMacAddress(), 1},
        {"nothing", bus5, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.left->compare(c.right), c.expected);
    }
    EXPECT_NE(cast<IComparable>(bus5.get()), nullptr);
    EXPECT_NE(cast<INetworkAdapterInformation>(bus5.get()), nullptr);
}

// Whatever Wine reports: every record becomes an adapter against the real class key.
TEST(CNetworkAdapterInformationSystemTest, BuildsAnAdapterForEveryRecordTheSystemReports) {
    // The size goes both ways: on ERROR_BUFFER_OVERFLOW the system writes back how much it needs,
    // and the next pass resizes to that. The start value of the result gets the loop going. More
    // than one retry is allowed because the list can grow between two calls.
    ULONG size = 16 * 1024;
    std::vector<uint8_t> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                                      reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    // A machine without adapters is no failure, but there is nothing to check either.
    if (result == ERROR_NO_DATA)
        GTEST_SKIP() << "no adapters";
    ASSERT_EQ(result, static_cast<ULONG>(ERROR_SUCCESS));
    // The records are linked inside the buffer and point into it, so the buffer must neither move
    // nor go before the loop ends.
    for (auto* record = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); record; record = record->Next) {
        // Without a key argument the adapter uses the system's own class key.
        P<CNetworkAdapterInformation> adapter = make<CNetworkAdapterInformation>(*record);
        SCOPED_TRACE(wideText(adapter->getDescription()));
        EXPECT_FALSE(adapter->getDescription()->isEmpty());
        EXPECT_FALSE(adapter->getFriendlyName()->isEmpty());
        ASSERT_NE(adapter->getMacAddress(), nullptr);
        // Six pairs of hex digits and five dashes: 12 + 5 = 17.
        EXPECT_EQ(adapter->getMacAddress()->toString()->getLength(), 17);
        EXPECT_NE(adapter->isPhysical(), adapter->isVirtual());
    }
}

} // namespace
