/*
 * Finds the device behind a volume and reads device properties through Windows' device setup
 * functions. The constructor opens a device information set, which the lookups share and the
 * destructor releases; without an open set they fail. getVolumeDeviceName joins them: it matches
 * the volume's name to an interface, climbs two parents and reads the friendly name there. Values
 * of unknown length are fetched in two calls, the first for the size.
 */
#include "kivo/win32/CDeviceManager.h"

#include "kivo/win32/CVolumeManager.h"

#include <cstdint>
#include <cstddef>
#include <cwchar>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

// DIGCF_DEVICEINTERFACE makes the GUID count as an interface class; DIGCF_PRESENT leaves out
// devices that are not there now.
constexpr DWORD kPresentInterfaces = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE;
// The detail record's size field counts its fixed part and one character.
constexpr DWORD kDetailFixedSize = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + sizeof(WCHAR);

String volumeNameOfMountPoint(const String& mountPath) {
    return CVolumeManager().getVolumeNameForVolumeMountPoint(mountPath);
}

// The setup functions check cbSize, so a record must carry its size before it is passed to them.
SP_DEVINFO_DATA emptyDeviceRecord() {
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    return device;
}

// The text of at most count units, ending at the first NUL among them:
// the platform's buffers need not be terminated.
String textOf(const wchar_t* units, size_t count) {
    return String::fromWChar(units, static_cast<int>(wcsnlen(units, count)));
}

} // namespace

const GUID CDeviceManager::kVolumeInterfaceClass = {
    0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

CDeviceManager::CDeviceManager(const GUID& interfaceClass)
    : CDeviceManager(interfaceClass, bindSystemDeviceSetupFunctions(), &volumeNameOfMountPoint) {}

CDeviceManager::CDeviceManager(const GUID& interfaceClass, const DeviceSetupFunctions& functions,
                               VolumeNameLookup volumeNameOf)
    : m_functions(functions), m_volumeNameOf(volumeNameOf), m_set(INVALID_HANDLE_VALUE) {
    // Without a complete function table the set stays INVALID_HANDLE_VALUE, which is also what the
    // call gives on failure, so both cases look the same afterwards.
    if (m_functions.isComplete() && m_volumeNameOf)
        m_set = m_functions.setupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, kPresentInterfaces);
}

CDeviceManager::~CDeviceManager() {
    if (isOpen())
        m_functions.setupDiDestroyDeviceInfoList(m_set);
}

bool CDeviceManager::findVolumeDevice(SP_DEVINFO_DATA& device, const String& volumeName) {
    if (!isOpen())
        return false;
    // The loop has no bound of its own: it ends with a match or when the enumeration refuses an
    // index, whether at the end or through an error.
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA deviceInterface = {};
        deviceInterface.cbSize = sizeof(deviceInterface);
        if (!m_functions.setupDiEnumDeviceInterfaces(m_set, nullptr, &kVolumeInterfaceClass, index,
                                                     &deviceInterface))
            return false;
        String path;
        SP_DEVINFO_DATA candidate;
        // An interface whose path can't be read is skipped rather than ending the search.
        if (!getDeviceInterfacePath(path, candidate, deviceInterface) || path->isEmpty())
            continue;
        // A path that names no volume must not match an empty request.
        String name = m_volumeNameOf(path);
        if (!name->isEmpty() && name->equals(*volumeName)) {
            // The caller's record is written only on a match and is left untouched when the result
            // is false.
            device = candidate;
            return true;
        }
    }
}

bool CDeviceManager::getDeviceInterfacePath(String& path, SP_DEVINFO_DATA& device,
                                            SP_DEVICE_INTERFACE_DATA& deviceInterface) {
    // Both results are reset first, so each failure leaves the null string, and all but a failed
    // second detail call surely leave an empty record.
    path = String(nullptr);
    device = emptyDeviceRecord();
    if (!isOpen())
        return false;
    DWORD required = 0;
    // The size query has no buffer and must fail with ERROR_INSUFFICIENT_BUFFER; any other outcome
    // gives no usable size. A size below the fixed part could not hold even one character of path.
    if (m_functions.setupDiGetDeviceInterfaceDetailW(m_set, &deviceInterface, nullptr, 0, &required, nullptr) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || required < kDetailFixedSize)
        return false;
    // DWORDs keep the record aligned.
    std::vector<DWORD> buffer((required + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = kDetailFixedSize;
    // The size passed is the one asked for, not the rounded size of the buffer: 50 bytes take 13
    // DWORDs, which hold 52.
    if (!m_functions.setupDiGetDeviceInterfaceDetailW(m_set, &deviceInterface, detail, required, nullptr, &device))
        return false;
    // The path gets what follows the size field: of 50 bytes, 4 are that field and 46 remain, so
    // at most 23 characters are read.
    path = textOf(detail->DevicePath,
                  (required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR));
    return true;
}

bool CDeviceManager::getParentDevice(SP_DEVINFO_DATA& parent, const SP_DEVINFO_DATA& child) {
    if (!isOpen())
        return false;
    DEVINST parentInstance = 0;
    // This yields only an instance handle, while the property calls need a record in the set, so
    // openDeviceInfo makes one. The child is read before the parent is written, so one record may
    // serve as both.
    if (m_functions.cmGetParent(&parentInstance, child.DevInst, 0) != CR_SUCCESS)
        return false;
    return openDeviceInfo(parent, parentInstance);
}

bool CDeviceManager::openDeviceInfo(SP_DEVINFO_DATA& device, DEVINST instance) {
    device = emptyDeviceRecord();
    if (!isOpen())
        return false;
    // The length leaves out the terminating NUL, so an ID of 20 characters needs a buffer of 21.
    ULONG length = 0;
    if (m_functions.cmGetDeviceIDSize(&length, instance, 0) != CR_SUCCESS)
        return false;
    std::vector<wchar_t> id(static_cast<size_t>(length) + 1, L'\0');
    if (m_functions.cmGetDeviceIDW(instance, id.data(), length + 1, 0) != CR_SUCCESS)
        return false;
    id.back() = L'\0';
    // Opening by ID adds the device to this set if it is not yet in it, which lets a parent
    // outside the interface class be queried too.
    return m_functions.setupDiOpenDeviceInfoW(m_set, id.data(), nullptr, 0, &device) != FALSE;
}

// The value and its type are meaningful only when this returns true; a failure may already have
// changed them.
bool CDeviceManager::readDeviceRegistryProperty(CMemoryBlock& value, DWORD& valueType,
                                                const SP_DEVINFO_DATA& device, uint32_t property) {
    if (!isOpen())
        return false;
    // The setup function takes a pointer to a non-const record, so it works on a copy.
    SP_DEVINFO_DATA record = device;
    DWORD required = 0;
    // Success without a buffer is accepted too, and then required may be 0.
    if (!m_functions.setupDiGetDeviceRegistryPropertyW(m_set, &record, property, &valueType, nullptr, 0,
                                                       &required) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    // The block's size is an int32_t, so a larger count would not survive the cast below.
    if (required > INT32_MAX)
        return false;
    value.setSize(static_cast<int32_t>(required));
    return m_functions.setupDiGetDeviceRegistryPropertyW(m_set, &record, property, &valueType, value.getData(),
                                                         required, &required) != FALSE;
}

String CDeviceManager::getDeviceRegistryProperty(const SP_DEVINFO_DATA& device, uint32_t property) {
    CMemoryBlock value;
    DWORD valueType = REG_NONE;
    if (!readDeviceRegistryProperty(value, valueType, device, property) || valueType != REG_SZ)
        return String(nullptr);
    // A string value too short for one character gives the empty string, unlike the null string
    // for a failed read or another type.
    if (value.getSize() < static_cast<int32_t>(sizeof(wchar_t)))
        return String();
    // The division drops an odd last byte: 7 bytes give at most 3 characters.
    return textOf(reinterpret_cast<const wchar_t*>(value.getData()), value.getSize() / sizeof(wchar_t));
}

// Climbs from the volume to its parent, which must be of class DiskDrive, and on to that disk's
// parent, whose friendly name is the result. A step that fails gives the empty string.
String getVolumeDeviceName(CDeviceManager& devices, const String& volumeGuidName) {
    SP_DEVINFO_DATA volume, disk, diskParent;
    if (!devices.findVolumeDevice(volume, volumeGuidName) || !devices.getParentDevice(disk, volume) ||
        !devices.getDeviceRegistryProperty(disk, SPDRP_CLASS)->equalsIgnoreCase("DiskDrive") ||
        !devices.getParentDevice(diskParent, disk))
        return String();
    String friendlyName = devices.getDeviceRegistryProperty(diskParent, SPDRP_FRIENDLYNAME);
    // Names of up to three characters are dropped: "USB" gives the empty string, "USB2" is
    // returned.
    return friendlyName->getLength() > 3 ? friendlyName : String();
}

} // namespace win32
} // namespace kivo
