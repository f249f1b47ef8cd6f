// The device manager over a fake device tree put in place of setupapi and
// cfgmgr32 (Wine presents no volume devices), and once over Wine's own
// functions. The fake volume interfaces and their devices:
//
//   0: the detail query fails
//   1: volume A -> 10 -> 20 "DiskDrive" named "Kivo Stick" -> 30 located "Port_#0001.Hub_#0002" (root)
//   2: no volume name -> 11 -> 21 "CDROM" -> 31 located "1" (root)
//   3: volume C -> 12 -> 22 "diskdrive" (root)
//   4: an empty volume name -> 13 (root)
#include "kivo/win32/CDeviceManager.h"

#include "kivo/win32/CVolumeManager.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::wideText;

namespace {

// An arbitrary value that is neither null nor INVALID_HANDLE_VALUE, so it counts as an opened set.
// Nothing dereferences it; fakeDestroyDeviceInfoList compares with it to see that the handle given
// back is the one handed out.
const HDEVINFO kFakeSet = reinterpret_cast<HDEVINFO>(0x5E7);
// Written with the closing backslash that Windows puts on volume GUID names.
// FindsTheDeviceOfAVolumeByItsExactName derives its near misses from this text, so its letters and
// its last character matter.
const wchar_t kVolumeA[] = L"\\\\?\\Volume{aaaaaaaa-0000-0000-0000-000000000001}\\";
const wchar_t kVolumeC[] = L"\\\\?\\Volume{cccccccc-0000-0000-0000-000000000003}\\";

// An interface is known by its position in FakeTree::interfaces: the enumeration hands that index
// out in Reserved, and the detail query reads it back from there.
struct FakeInterface {
    std::wstring path;  // empty: the detail query fails
    // Key into FakeTree::devices, handed out as DevInst by the detail query.
    DEVINST device;
};

// A registry value as raw bytes, so that a test can store text without a terminator, a string list
// or nothing at all.
struct FakeProperty {
    DWORD type;
    std::vector<BYTE> bytes;
};

struct FakeDevice {
    std::wstring id;
    DEVINST parent;  // 0: the root, without parent
    // Keyed by the SPDRP_ codes. A missing key makes the property query fail with
    // ERROR_INVALID_DATA, which is different from a present value of zero bytes.
    std::map<DWORD, FakeProperty> properties;
};

// Copying one character past size() is valid because c_str() ends in a terminator. With two-byte
// wchar_t, L"Bus" gives 8 bytes terminated and 6 without.
FakeProperty textProperty(DWORD type, const std::wstring& text, bool terminated = true) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    size_t length = (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t);
    return FakeProperty{type, std::vector<BYTE>(bytes, bytes + length)};
}

// What the fake functions answer and what they were asked.
struct FakeTree {
    std::vector<FakeInterface> interfaces;
    std::map<DEVINST, FakeDevice> devices;
    std::map<std::wstring, std::wstring> volumeNames;  // device path -> volume GUID name
    // Only opening, destroying, enumerating and the child/sibling queries are logged. Detail,
    // property, parent and id queries are not, and the tests that count entries or compare the
    // whole list depend on that.
    std::vector<std::string> calls;
    // Kept apart from enumeratedClass because the two may differ: the set is opened for the class
    // given to the constructor, while the walk asks for volume interfaces.
    GUID openedClass = {};
    DWORD openedFlags = 0;
    GUID enumeratedClass = {};
    // This and the next two fields keep the cbSize values the manager filled in. The real
    // functions reject a record with a wrong cbSize; the fakes accept it and leave the check to
    // the tests.
    DWORD detailSizeField = 0;
    // Written both by the detail query and by opening a device by id, so it holds the value of
    // whichever succeeded or ran last.
    DWORD deviceRecordSize = 0;
    DWORD interfaceRecordSize = 0;
    bool failOpeningSet = false;
    // How the property length probe (no buffer) answers: 122, success, or this error.
    DWORD propertyProbeError = ERROR_INSUFFICIENT_BUFFER;
};

// The fakes have the fixed signatures of the system functions, with no room for a context
// argument, so they reach their data through this pointer. It is valid only between SetUp and
// TearDown.
FakeTree* g_tree = nullptr;

HDEVINFO WINAPI fakeGetClassDevs(const GUID* classGuid, PCWSTR, HWND, DWORD flags) {
    g_tree->calls.push_back("SetupDiGetClassDevsW");
    g_tree->openedClass = *classGuid;
    g_tree->openedFlags = flags;
    // SetupDiGetClassDevsW reports failure with INVALID_HANDLE_VALUE, not null, so a null check in
    // the manager would let this failure through.
    return g_tree->failOpeningSet ? INVALID_HANDLE_VALUE : kFakeSet;
}

BOOL WINAPI fakeDestroyDeviceInfoList(HDEVINFO set) {
    // A foreign handle gets a different log entry, which makes the comparison with the last call
    // fail instead of passing unnoticed.
    g_tree->calls.push_back(set == kFakeSet ? "SetupDiDestroyDeviceInfoList" : "SetupDiDestroyDeviceInfoList(?)");
    return TRUE;
}

BOOL WINAPI fakeEnumDeviceInterfaces(HDEVINFO, PSP_DEVINFO_DATA, const GUID* interfaceClass, DWORD index,
                                     PSP_DEVICE_INTERFACE_DATA deviceInterface) {
    g_tree->calls.push_back("SetupDiEnumDeviceInterfaces");
    g_tree->enumeratedClass = *interfaceClass;
    g_tree->interfaceRecordSize = deviceInterface->cbSize;
    // The end of the list is a failing call. With the five interfaces of SetUp, indexes 0 to 4
    // succeed and 5 fails, so a complete walk logs six calls.
    if (index >= g_tree->interfaces.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    // Reserved belongs to the system in the real structure. Here it carries the index over to
    // fakeGetDeviceInterfaceDetail, so the manager must pass the record on unchanged.
    deviceInterface->Reserved = index;
    return TRUE;
}

// Serves the usual two-step query: a call without a large enough buffer reports the size needed
// and fails with ERROR_INSUFFICIENT_BUFFER, and a second call with that size fills both the path
// and the device record. An index outside the list makes at() throw.
BOOL WINAPI fakeGetDeviceInterfaceDetail(HDEVINFO, PSP_DEVICE_INTERFACE_DATA deviceInterface,
                                         PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                         PDWORD requiredSize, PSP_DEVINFO_DATA device) {
    const FakeInterface& entry = g_tree->interfaces.at(deviceInterface->Reserved);
    // Fails before requiredSize is written and with an error other than ERROR_INSUFFICIENT_BUFFER,
    // so the caller gets no length to go on with. The walk must pass over this entry to reach
    // volume A behind it.
    if (entry.path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Counted from the offset of DevicePath, since the structure declares just one character of
    // the path. For the path of volume A that is 4 + (20 + 1) * 2 = 46 bytes.
    DWORD needed = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                   static_cast<DWORD>((entry.path.size() + 1) * sizeof(wchar_t));
    if (!detail || detailSize < needed) {
        if (requiredSize)
            *requiredSize = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Recorded only once the path is really delivered, so the size probe, which may come without a
    // detail record, never reads through a null pointer.
    g_tree->detailSizeField = detail->cbSize;
    g_tree->deviceRecordSize = device->cbSize;
    std::memcpy(detail->DevicePath, entry.path.c_str(), (entry.path.size() + 1) * sizeof(wchar_t));
    device->DevInst = entry.device;
    return TRUE;
}

// Finds a device by its exact id text. The manager gets from a parent's instance number to a
// usable record this way: number, id, then this call.
BOOL WINAPI fakeOpenDeviceInfo(HDEVINFO, PCWSTR instanceId, HWND, DWORD, PSP_DEVINFO_DATA device) {
    g_tree->deviceRecordSize = device->cbSize;
    for (const auto& entry : g_tree->devices)
        if (entry.second.id == instanceId) {
            device->DevInst = entry.first;
            return TRUE;
        }
    SetLastError(ERROR_NO_SUCH_DEVINST);
    return FALSE;
}

// Type and size are written before the buffer is looked at, so a caller whose probe failed with
// ERROR_INSUFFICIENT_BUFFER already knows how much to allocate. An unknown device and a missing
// property fail alike.
BOOL WINAPI fakeGetDeviceRegistryProperty(HDEVINFO, PSP_DEVINFO_DATA device, DWORD property, PDWORD valueType,
                                          PBYTE buffer, DWORD bufferSize, PDWORD requiredSize) {
    auto found = g_tree->devices.find(device->DevInst);
    if (found == g_tree->devices.end() || !found->second.properties.count(property)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const FakeProperty& value = found->second.properties.at(property);
    DWORD size = static_cast<DWORD>(value.bytes.size());
    if (requiredSize)
        *requiredSize = size;
    if (valueType)
        *valueType = value.type;
    if (!buffer && g_tree->propertyProbeError != ERROR_SUCCESS) {
        SetLastError(g_tree->propertyProbeError);
        return FALSE;
    }
    if (bufferSize < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
    if (size)
        std::memcpy(buffer, value.bytes.data(), size);
    return TRUE;
}

// A root and an unknown device give the same error, and in both cases the output stays untouched.
CONFIGRET WINAPI fakeGetParent(PDEVINST parent, DEVINST child, ULONG) {
    auto found = g_tree->devices.find(child);
    if (found == g_tree->devices.end() || found->second.parent == 0)
        return CR_NO_SUCH_DEVNODE;
    *parent = found->second.parent;
    return CR_SUCCESS;
}

// The length excludes the terminator, as with cfgmgr32, so a caller that wants a terminated id
// must reserve one character more.
CONFIGRET WINAPI fakeGetDeviceIDSize(PULONG length, DEVINST device, ULONG) {
    auto found = g_tree->devices.find(device);
    if (found == g_tree->devices.end())
        return CR_NO_SUCH_DEVNODE;
    *length = static_cast<ULONG>(found->second.id.size());
    return CR_SUCCESS;
}

// The buffer length is in characters, not bytes. An unknown device makes at() throw instead of
// returning an error, so the size query, which does report it, has to come first.
CONFIGRET WINAPI fakeGetDeviceID(DEVINST device, PWCHAR buffer, ULONG bufferLength, ULONG) {
    const std::wstring& id = g_tree->devices.at(device).id;
    if (bufferLength < id.size())
        return CR_BUFFER_SMALL;
    // Like cfgmgr32, no terminator when the id fills the buffer.
    std::memcpy(buffer, id.c_str(), id.size() * sizeof(wchar_t));
    if (bufferLength > id.size())
        buffer[id.size()] = L'\0';
    return CR_SUCCESS;
}

// Stands for both the child and the sibling query. The manager needs the two entries to be
// present, and a call to either would show up in the log and upset the tests that count calls.
CONFIGRET WINAPI fakeUnusedRelative(PDEVINST, DEVINST, ULONG) {
    g_tree->calls.push_back("CM_Get_Child/Sibling");
    return CR_NO_SUCH_DEVNODE;
}

// Keeps two cases apart: a path missing from volumeNames gives the null string (interface 2),
// while one mapped to empty text goes through fromWChar (interface 4). Neither may match a search
// for an empty name.
String fakeVolumeName(const String& mountPath) {
    auto found = g_tree->volumeNames.find(wideText(mountPath));
    return found == g_tree->volumeNames.end() ? String(nullptr) : String::fromWChar(found->second.c_str());
}

// Fills all eleven entries. WithoutAnyOneEntryNothingIsOpenedOrAsked clears them one at a time, so
// a new entry in the table belongs both here and in the cases of that test.
DeviceSetupFunctions fakeFunctions() {
    DeviceSetupFunctions functions;
    functions.setupDiGetClassDevsW = &fakeGetClassDevs;
    functions.setupDiDestroyDeviceInfoList = &fakeDestroyDeviceInfoList;
    functions.setupDiEnumDeviceInterfaces = &fakeEnumDeviceInterfaces;
    functions.setupDiGetDeviceInterfaceDetailW = &fakeGetDeviceInterfaceDetail;
    functions.setupDiOpenDeviceInfoW = &fakeOpenDeviceInfo;
    functions.setupDiGetDeviceRegistryPropertyW = &fakeGetDeviceRegistryProperty;
    functions.cmGetParent = &fakeGetParent;
    functions.cmGetDeviceIDSize = &fakeGetDeviceIDSize;
    functions.cmGetDeviceIDW = &fakeGetDeviceID;
    functions.cmGetChild = &fakeUnusedRelative;
    functions.cmGetSibling = &fakeUnusedRelative;
    return functions;
}

// Makes an input record from a bare instance number. Tests also use it with 99, which no device
// has, to prefill an output so that an untouched record cannot pass for a result.
SP_DEVINFO_DATA deviceRecordOf(DEVINST instance) {
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    device.DevInst = instance;
    return device;
}

// Gives each test its own tree, which it may change before or after creating the manager, since
// the fakes look at it anew on each call. Managers are locals of the test body and so are
// destroyed before TearDown clears g_tree, which the destroying fake still needs.
class CDeviceManagerFakeTree : public ::testing::Test {
protected:
    void SetUp() override {
        g_tree = &tree;
        // The order matters: the failing entry comes first, so finding any volume proves that the
        // walk went on after a failure. Tests also address entries by index, such as 1 for volume
        // A.
        tree.interfaces = {
            {L"", 0},
            {L"\\\\?\\storage#volume#a", 10},
            {L"\\\\?\\storage#volume#b", 11},
            {L"\\\\?\\storage#volume#c", 12},
            {L"\\\\?\\storage#volume#d", 13},
        };
        tree.volumeNames = {
            {L"\\\\?\\storage#volume#a", kVolumeA},
            {L"\\\\?\\storage#volume#c", kVolumeC},
            {L"\\\\?\\storage#volume#d", L""},
        };
        // The fields are the id, the parent's key and the properties. Keys 10 to 13 are the
        // volumes, 20 to 22 the devices above them and 30 and 31 the next level up.
        tree.devices[10] = {L"STORAGE\\VOLUME\\A", 20, {}};
        tree.devices[11] = {L"STORAGE\\VOLUME\\B", 21, {}};
        tree.devices[12] = {L"STORAGE\\VOLUME\\C", 22, {}};
        tree.devices[13] = {L"STORAGE\\VOLUME\\D", 0, {}};
        tree.devices[20] = {L"USBSTOR\\DISK&VEN_KIVO\\0001", 30, {}};
        tree.devices[20].properties[SPDRP_CLASS] = textProperty(REG_SZ, L"DiskDrive");
        // The explicit length keeps the embedded nulls, at which the wstring constructor would
        // otherwise stop: 16 + 1 + 7 + 1 = 25 characters. textProperty adds the null that ends the
        // list, which makes 26 characters or 52 bytes.
        tree.devices[20].properties[SPDRP_HARDWAREID] =
            textProperty(REG_MULTI_SZ, std::wstring(L"USBSTOR\\DiskKivo\0GenDisk\0", 25));
        // This and the next value lack a terminator, which the registry permits: the name takes
        // exactly 20 bytes and the description none.
        tree.devices[20].properties[SPDRP_FRIENDLYNAME] = textProperty(REG_SZ, L"Kivo Stick", false);
        tree.devices[20].properties[SPDRP_DEVICEDESC] = textProperty(REG_SZ, L"", false);
        tree.devices[21] = {L"IDE\\CDROM\\0", 31, {}};
        tree.devices[21].properties[SPDRP_CLASS] = textProperty(REG_SZ, L"CDROM");
        tree.devices[22] = {L"SCSI\\DISK\\7", 0, {}};
        tree.devices[22].properties[SPDRP_CLASS] = textProperty(REG_SZ, L"diskdrive");
        tree.devices[30] = {L"USB\\VID_1234&PID_5678\\SERIAL", 0, {}};
        tree.devices[30].properties[SPDRP_LOCATION_INFORMATION] = textProperty(REG_SZ, L"Port_#0001.Hub_#0002");
        tree.devices[31] = {L"PCIIDE\\IDECHANNEL\\1", 0, {}};
        tree.devices[31].properties[SPDRP_LOCATION_INFORMATION] = textProperty(REG_SZ, L"1");
    }
    void TearDown() override { g_tree = nullptr; }

    FakeTree tree;
};

TEST_F(CDeviceManagerFakeTree, OpensThePresentInterfacesOfTheClassAndDestroysTheSet) {
    // Any class other than the volume class will do; it shows that the constructor argument
    // reaches SetupDiGetClassDevsW.
    const GUID otherClass = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    {
        CDeviceManager devices(otherClass, fakeFunctions(), &fakeVolumeName);
        EXPECT_EQ(0, std::memcmp(&otherClass, &tree.openedClass, sizeof(GUID)));
        // DIGCF_PRESENT (0x2) together with DIGCF_DEVICEINTERFACE (0x10). Without the second flag
        // the class would be taken for a setup class, not an interface class.
        EXPECT_EQ(0x12u, tree.openedFlags);
        // The interfaces asked for are volumes whatever class the set holds.
        SP_DEVINFO_DATA device;
        ASSERT_TRUE(devices.findVolumeDevice(device, String(kVolumeA)));
        EXPECT_EQ(0, std::memcmp(&CDeviceManager::kVolumeInterfaceClass, &tree.enumeratedClass, sizeof(GUID)));
    }
    // Checked after the inner block, because the set is given back by the manager's destructor.
    // The entry without "(?)" also proves that the handle was the right one.
    EXPECT_EQ("SetupDiDestroyDeviceInfoList", tree.calls.back());
}

TEST_F(CDeviceManagerFakeTree, FindsTheDeviceOfAVolumeByItsExactName) {
    struct Case {
        const wchar_t* volumeName;
        bool found;
        DEVINST device;
    };
    // Differs from kVolumeA only in the case of its letters, so a comparison that ignores case
    // would find device 10.
    std::wstring upperCased = kVolumeA;
    for (wchar_t& c : upperCased)
        c = towupper(c);
    // Leaves out only the closing backslash, so a prefix comparison or a trimmed one would wrongly
    // match.
    std::wstring withoutBackslash(kVolumeA, wcslen(kVolumeA) - 1);
    const Case cases[] = {
        {kVolumeA, true, 10},
        {kVolumeC, true, 12},
        {upperCased.c_str(), false, 0},
        {withoutBackslash.c_str(), false, 0},
        {L"\\\\?\\Volume{ffffffff-0000-0000-0000-00000000000f}\\", false, 0},
        // Interfaces whose path names no volume must not answer for an empty name.
        {L"", false, 0},
    };
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, fakeFunctions(), &fakeVolumeName);
    for (const Case& c : cases) {
        // The log also holds the opening of the set and the calls of earlier cases; without
        // clearing, the count below would be too high.
        tree.calls.clear();
        SP_DEVINFO_DATA device = deviceRecordOf(99);
        EXPECT_EQ(c.found, devices.findVolumeDevice(device, String(c.volumeName))) << c.volumeName;
        if (c.found) {
            EXPECT_EQ(c.device, device.DevInst) << c.volumeName;
            // The record must still carry its size after the search, as it is passed on to further
            // setupapi calls that check it.
            EXPECT_EQ(28u, device.cbSize);
        } else {
            // The whole list was walked, up to the failing step past its end.
            EXPECT_EQ(tree.interfaces.size() + 1, tree.calls.size()) << c.volumeName;
        }
    }
    // These are the sizes of a 32-bit build: 4 + 16 + 4 + 4 = 28 for the interface and device
    // records, and 4 + 2 = 6 for the packed detail record. The last one is the fixed part with a
    // single character, not the size of the allocated buffer.
    EXPECT_EQ(28u, tree.interfaceRecordSize);
    EXPECT_EQ(28u, tree.deviceRecordSize);
    EXPECT_EQ(6u, tree.detailSizeField);
}

TEST_F(CDeviceManagerFakeTree, InterfacePathComesFromTheDetailRecord) {
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, fakeFunctions(), &fakeVolumeName);
    SP_DEVICE_INTERFACE_DATA deviceInterface = {};
    deviceInterface.cbSize = sizeof(deviceInterface);
    // Takes the place of an enumeration step and selects the entry of volume A.
    deviceInterface.Reserved = 1;
    String path;
    SP_DEVINFO_DATA device;
    ASSERT_TRUE(devices.getDeviceInterfacePath(path, device, deviceInterface));
    EXPECT_EQ(L"\\\\?\\storage#volume#a", wideText(path));
    EXPECT_EQ(10u, device.DevInst);

    // Index 0 is the entry whose detail query fails. path still holds the text of volume A here,
    // so the check below shows that a failure resets it to the null string.
    deviceInterface.Reserved = 0;
    EXPECT_FALSE(devices.getDeviceInterfacePath(path, device, deviceInterface));
    EXPECT_TRUE(path->isNull());
}

// Exercises the whole chain of getParentDevice: parent number, length of its id, the id itself,
// then opening by that id. For child 10 this gives 20, then "USBSTOR\DISK&VEN_KIVO\0001", then a
// record for 20.
TEST_F(CDeviceManagerFakeTree, ParentIsOpenedByItsDeviceId) {
    struct Case {
        DEVINST child;
        bool found;
        DEVINST parent;
    };
    const Case cases[] = {
        {10, true, 20},
        {20, true, 30},
        {30, false, 0},  // the root of the tree
        {77, false, 0},  // no such device
    };
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, fakeFunctions(), &fakeVolumeName);
    for (const Case& c : cases) {
        SP_DEVINFO_DATA parent = deviceRecordOf(99);
        EXPECT_EQ(c.found, devices.getParentDevice(parent, deviceRecordOf(c.child))) << c.child;
        if (c.found)
            EXPECT_EQ(c.parent, parent.DevInst) << c.child;
    }
}

// Separates the null string, for a value that is missing or not a plain string, from the empty
// string, for a string value of zero bytes. Callers can thus tell "no such text" from "text
// without characters".
TEST_F(CDeviceManagerFakeTree, OnlyPlainStringPropertiesAreText) {
    struct Case {
        DEVINST device;
        DWORD property;
        const wchar_t* expected;  // null: the null string
    };
    const Case cases[] = {
        {20, SPDRP_CLASS, L"DiskDrive"},
        {30, SPDRP_LOCATION_INFORMATION, L"Port_#0001.Hub_#0002"},
        {20, SPDRP_HARDWAREID, nullptr},      // a string list
        {20, SPDRP_FRIENDLYNAME, L"Kivo Stick"},  // stored without its terminator
        {20, SPDRP_DEVICEDESC, L""},          // no bytes at all
        {20, SPDRP_LOCATION_INFORMATION, nullptr},  // not present
        {77, SPDRP_CLASS, nullptr},
    };
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, fakeFunctions(), &fakeVolumeName);
    for (const Case& c : cases) {
        String text = devices.getDeviceRegistryProperty(deviceRecordOf(c.device), c.property);
        if (c.expected)
            EXPECT_EQ(c.expected, wideText(text)) << c.device << "/" << c.property;
        else
            EXPECT_TRUE(text->isNull()) << c.device << "/" << c.property;
    }
}

// The probe error applies only to calls without a buffer, so a case marked unreadable fails
// although the value itself is there and could be fetched.
TEST_F(CDeviceManagerFakeTree, LengthProbeMaySucceedOrAskForABufferButNotFailOtherwise) {
    struct Case {
        DWORD probeError;
        bool readable;
    };
    const Case cases[] = {
        {ERROR_INSUFFICIENT_BUFFER, true},
        {ERROR_SUCCESS, true},
        {ERROR_INVALID_DATA, false},
        {ERROR_NOT_ENOUGH_MEMORY, false},
    };
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, fakeFunctions(), &fakeVolumeName);
    for (const Case& c : cases) {
        tree.propertyProbeError = c.probeError;
        CMemoryBlock value;
        DWORD valueType = REG_NONE;
        // The raw read takes any value type and reports it, so the string list that
        // getDeviceRegistryProperty turns into the null string can be read here.
        bool read = devices.readDeviceRegistryProperty(value, valueType, deviceRecordOf(20), SPDRP_HARDWAREID);
        EXPECT_EQ(c.readable, read) << c.probeError;
        if (c.readable) {
            EXPECT_EQ(DWORD(REG_MULTI_SZ), valueType);
            // All 26 characters of the list at two bytes each, including both nulls at its end.
            EXPECT_EQ(52, value.getSize());
        }
        // The text form must give up on the same probe errors; a plain string is used so that the
        // value type cannot be the reason for a null result.
        EXPECT_EQ(c.readable, !devices.getDeviceRegistryProperty(deviceRecordOf(20), SPDRP_CLASS)->isNull())
            << c.probeError;
    }
}

TEST_F(CDeviceManagerFakeTree, VolumeDeviceNameIsTheFriendlyNameOfTheDisksParent) {
    struct Case {
        const wchar_t* volumeName;
        const wchar_t* expected;
    };
    // The disk's own friendly name and its parent's location play no part.
    tree.devices[30].properties[SPDRP_FRIENDLYNAME] = textProperty(REG_SZ, L"Kivo USB Hub Port");
    // Adds the chain 14 -> 23 -> 32 for volume E, whose disk has a parent with a name of three
    // characters.
    tree.interfaces.push_back({L"\\\\?\\storage#volume#e", 14});
    tree.volumeNames[L"\\\\?\\storage#volume#e"] = L"\\\\?\\Volume{e}\\";
    tree.devices[14] = {L"STORAGE\\VOLUME\\E", 23, {}};
    tree.devices[23] = {L"SCSI\\DISK\\8", 32, {}};
    tree.devices[23].properties[SPDRP_CLASS] = textProperty(REG_SZ, L"DiskDrive");
    tree.devices[32] = {L"SCSI\\ADAPTER\\0", 0, {}};
    tree.devices[32].properties[SPDRP_FRIENDLYNAME] = textProperty(REG_SZ, L"Bus");
    // Adds the chain 15 -> 24 -> 33 for volume F, with a name of four characters.
    tree.interfaces.push_back({L"\\\\?\\storage#volume#f", 15});
    tree.volumeNames[L"\\\\?\\storage#volume#f"] = L"\\\\?\\Volume{f}\\";
    tree.devices[15] = {L"STORAGE\\VOLUME\\F", 24, {}};
    tree.devices[24] = {L"SCSI\\DISK\\9", 33, {}};
    tree.devices[24].properties[SPDRP_CLASS] = textProperty(REG_SZ, L"DiskDrive");
    tree.devices[33] = {L"SCSI\\ADAPTER\\1", 0, {}};
    // Without a terminator "Bus1" takes 8 bytes, just as "Bus" does with one. The two cases can
    // therefore be told apart only by counting characters, not bytes.
    tree.devices[33].properties[SPDRP_FRIENDLYNAME] = textProperty(REG_SZ, L"Bus1", false);
    tree.devices[33].properties[SPDRP_LOCATION_INFORMATION] = textProperty(REG_SZ, L"PCI bus 0, device 1");
    const Case cases[] = {
        {kVolumeA, L"Kivo USB Hub Port"},
        {L"\\\\?\\Volume{f}\\", L"Bus1"},  // four characters are enough
        {L"\\\\?\\Volume{e}\\", L""},      // three are not
        {kVolumeC, L""},                   // a disk ("diskdrive") without parent
        {L"\\\\?\\Volume{none}\\", L""},
    };
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, fakeFunctions(), &fakeVolumeName);
    for (const Case& c : cases) {
        String name = getVolumeDeviceName(devices, String(c.volumeName));
        // Having no name is reported as the empty string, never as null, so that callers can use
        // the result without a check.
        EXPECT_FALSE(name->isNull()) << c.volumeName;
        EXPECT_EQ(c.expected, wideText(name)) << c.volumeName;
    }

    // A parent with a location but no friendly name gives no name.
    tree.devices[30].properties.erase(SPDRP_FRIENDLYNAME);
    EXPECT_EQ(L"", wideText(getVolumeDeviceName(devices, String(kVolumeA))));
}

// The chain is complete here, 11 -> 21 -> 31, and ends in a name that is long enough. Only the
// class "CDROM" of device 21 keeps "Channel 1" from being returned.
TEST_F(CDeviceManagerFakeTree, VolumeOnANonDiskDeviceHasNoDeviceName) {
    // Volume B sits on a CD-ROM drive whose parent has a name.
    tree.volumeNames[L"\\\\?\\storage#volume#b"] = L"\\\\?\\Volume{b}\\";
    tree.devices[31].properties[SPDRP_FRIENDLYNAME] = textProperty(REG_SZ, L"Channel 1");
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, fakeFunctions(), &fakeVolumeName);
    EXPECT_EQ(L"", wideText(getVolumeDeviceName(devices, String(L"\\\\?\\Volume{b}\\"))));
}

// The table of functions counts as a whole: if one entry is null, the manager must not open a set,
// even where the question asked would not need that entry. This keeps it from opening a set that
// it could not destroy, for example.
TEST_F(CDeviceManagerFakeTree, WithoutAnyOneEntryNothingIsOpenedOrAsked) {
    struct Case {
        const char* name;
        // The lambdas capture nothing and so convert to this plain function pointer.
        void (*clear)(DeviceSetupFunctions&);
    };
    const Case cases[] = {
        {"SetupDiGetClassDevsW", [](DeviceSetupFunctions& f) { f.setupDiGetClassDevsW = nullptr; }},
        {"SetupDiDestroyDeviceInfoList", [](DeviceSetupFunctions& f) { f.setupDiDestroyDeviceInfoList = nullptr; }},
        {"SetupDiEnumDeviceInterfaces", [](DeviceSetupFunctions& f) { f.setupDiEnumDeviceInterfaces = nullptr; }},
        {"SetupDiGetDeviceInterfaceDetailW",
         [](DeviceSetupFunctions& f) { f.setupDiGetDeviceInterfaceDetailW = nullptr; }},
        {"SetupDiOpenDeviceInfoW", [](DeviceSetupFunctions& f) { f.setupDiOpenDeviceInfoW = nullptr; }},
        {"SetupDiGetDeviceRegistryPropertyW",
         [](DeviceSetupFunctions& f) { f.setupDiGetDeviceRegistryPropertyW = nullptr; }},
        {"CM_Get_Parent", [](DeviceSetupFunctions& f) { f.cmGetParent = nullptr; }},
        {"CM_Get_Device_ID_Size", [](DeviceSetupFunctions& f) { f.cmGetDeviceIDSize = nullptr; }},
        {"CM_Get_Device_IDW", [](DeviceSetupFunctions& f) { f.cmGetDeviceIDW = nullptr; }},
        {"CM_Get_Child", [](DeviceSetupFunctions& f) { f.cmGetChild = nullptr; }},
        {"CM_Get_Sibling", [](DeviceSetupFunctions& f) { f.cmGetSibling = nullptr; }},
    };
    for (const Case& c : cases) {
        tree.calls.clear();
        DeviceSetupFunctions functions = fakeFunctions();
        c.clear(functions);
        {
            CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, functions, &fakeVolumeName);
            SP_DEVINFO_DATA device;
            EXPECT_FALSE(devices.findVolumeDevice(device, String(kVolumeA))) << c.name;
            EXPECT_FALSE(devices.getParentDevice(device, deviceRecordOf(10))) << c.name;
            EXPECT_TRUE(devices.getDeviceRegistryProperty(deviceRecordOf(20), SPDRP_CLASS)->isNull()) << c.name;
            EXPECT_EQ(L"", wideText(getVolumeDeviceName(devices, String(kVolumeA)))) << c.name;
        }
        // The streamed text is evaluated only when the check fails, and the log then has at least
        // one entry, so front() is valid.
        EXPECT_TRUE(tree.calls.empty()) << c.name << " then " << tree.calls.front();
    }
}

// Comparing the whole log shows three things at once: opening is tried a single time, nothing is
// enumerated, and INVALID_HANDLE_VALUE is not passed to the destroying function.
TEST_F(CDeviceManagerFakeTree, SetThatDoesNotOpenAnswersNothingAndIsNotDestroyed) {
    tree.failOpeningSet = true;
    {
        CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, fakeFunctions(), &fakeVolumeName);
        SP_DEVINFO_DATA device;
        EXPECT_FALSE(devices.findVolumeDevice(device, String(kVolumeA)));
        EXPECT_FALSE(devices.getParentDevice(device, deviceRecordOf(10)));
        EXPECT_TRUE(devices.getDeviceRegistryProperty(deviceRecordOf(20), SPDRP_CLASS)->isNull());
    }
    EXPECT_EQ(std::vector<std::string>{"SetupDiGetClassDevsW"}, tree.calls);
}

// Uses the constructor without a function table and so runs over the real libraries. The volume
// name has to exist first, or the search would fail for a reason that says nothing about the
// device set.
TEST(CDeviceManager, WinesVolumeSetHasNoDeviceForDriveC) {
    String volumeName = CVolumeManager().getVolumeNameForVolumeMountPoint(String(L"C:\\"));
    ASSERT_FALSE(volumeName->isNull());
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass);
    SP_DEVINFO_DATA device;
    EXPECT_FALSE(devices.findVolumeDevice(device, volumeName));
    EXPECT_EQ(L"", wideText(getVolumeDeviceName(devices, volumeName)));
}

} // namespace
