/*
 * Answers questions about drives and volumes by bringing the caller's path into the form a Windows
 * call expects, such as a drive root, a path ending in a backslash or a device name, and returning
 * the result as strings, numbers or enumerations. The constructor's function pointers also tell
 * later calls what the system offers: a null one leads to a fallback or an empty answer.
 * Removability and serial numbers both start from readDescriptor, which has
 * getStorageDeviceDescriptor open the drive and fill a buffer whose fields are then read in place.
 */
#include "kivo/win32/CVolumeManager.h"

#include "kivo/CError.h"
#include "kivo/CConstArray.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/StdWString.h"
#include "kivo/win32/ProcedureAddress.h"
#include "kivo/win32/StorageQueryFunction.h"
#include "kivo/win32/Win32Error.h"

#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

constexpr uint32_t kDescriptorBufferSize = 10000;

// The path without surrounding blanks and without the "/" that starts the
// path of a "file" URI.
std::wstring drivePartOf(const String& path) {
    // Blanks go first, so that a slash behind them is still found at the front: " /C:/Windows"
    // gives "C:/Windows". Only one slash is removed.
    std::wstring text = wideOf(path.trim(' '));
    if (!text.empty() && text.front() == L'/')
        text.erase(0, 1);
    return text;
}

// The drive letter and colon of path with "\" appended: C:\Windows gives C:\.
std::wstring driveRootOf(const String& path) {
    return drivePartOf(path).substr(0, 1) + L":\\";
}

void throwLastError() {
    throwWin32Error(GetLastError(), String(nullptr));
}

// The reason goes in last, so a "%DRIVE%" inside the system's text is not mistaken for the
// placeholder. The letter may be empty when the path was.
[[noreturn]] void throwStoragePropertiesError(const std::wstring& letter, const String& reason) {
    String message = localize(String("kivo.CVolumeManager.GetStoragePropertiesFailed"),
                              String("Error getting the storage properties for drive letter '%DRIVE%' (%MSG%)."));
    throw CError(message.replace(String("%DRIVE%"), stringOf(letter)).replace(String("%MSG%"), reason));
}

// Closes the device on every way out, including the throws after a failed query. CreateFileW
// reports failure with INVALID_HANDLE_VALUE rather than null, hence that test. Copying is deleted
// because two owners would close the same handle twice.
class DeviceHandle {
public:
    explicit DeviceHandle(HANDLE handle) : m_handle(handle) {}
    ~DeviceHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Every NUL-terminated string of a list that an empty string ends, or the
// buffer's end when the list runs over it.
P<IConstEnum> enumerateStringList(const wchar_t* list, size_t length) {
    P<IConstArray> strings = createConstArray();
    // An empty string ends the list, so "C:\", NUL, "D:\", NUL, NUL gives two entries. The length
    // checks stop the scan when the final NUL is absent.
    for (size_t at = 0; at < length && list[at] != L'\0';) {
        size_t end = at;
        while (end < length && list[end] != L'\0')
            ++end;
        strings->add(String::fromWChar(list + at, static_cast<int>(end - at)).get());
        at = end + 1;
    }
    return enumerateArray(strings);
}

// The result points into buffer, so it is valid only while the caller keeps that vector alive and
// leaves its size alone.
STORAGE_DEVICE_DESCRIPTOR* readDescriptor(const String& path, std::vector<BYTE>& buffer) {
    buffer.assign(kDescriptorBufferSize, 0);
    CVolumeManager::getStorageDeviceDescriptor(path, buffer.data(), static_cast<uint32_t>(buffer.size()));
    return reinterpret_cast<STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
}

int hexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// The printable character of the two digits at text[at]; -1 for anything else.
int printableOfHexPair(const std::string& text, size_t at) {
    if (at + 1 >= text.size())
        return -1;
    int high = hexDigitValue(text[at]);
    int low = hexDigitValue(text[at + 1]);
    if (high < 0 || low < 0)
        return -1;
    // The two digits form one byte: "4A" is 4 * 16 + 10 = 74, the letter J. The upper bound 0x7E
    // also makes the value fit a signed char.
    int value = high * 16 + low;
    return value >= 0x20 && value <= 0x7E ? value : -1;
}

} // namespace

// Kept loaded: kernel32 is never unloaded anyway.
CVolumeManager::CVolumeManager() : CVolumeManager(LoadLibraryA("kernel32.dll")) {}

// Each entry is looked up on its own, so one may be missing while others work. Methods must test
// the pointer they need before calling it.
CVolumeManager::CVolumeManager(HMODULE module) {
    m_getDiskFreeSpaceExW = procedureOf<GetDiskFreeSpaceExWFunction>(module, "GetDiskFreeSpaceExW");
    m_getVolumeNameForVolumeMountPointW =
        procedureOf<GetVolumeNameForVolumeMountPointWFunction>(module, "GetVolumeNameForVolumeMountPointW");
    m_getVolumePathNameW = procedureOf<GetVolumePathNameWFunction>(module, "GetVolumePathNameW");
    m_getVolumePathNamesForVolumeNameW =
        procedureOf<GetVolumePathNamesForVolumeNameWFunction>(module, "GetVolumePathNamesForVolumeNameW");
    m_findFirstVolumeW = procedureOf<FindFirstVolumeWFunction>(module, "FindFirstVolumeW");
    m_findNextVolumeW = procedureOf<FindNextVolumeWFunction>(module, "FindNextVolumeW");
    m_findVolumeClose = procedureOf<FindVolumeCloseFunction>(module, "FindVolumeClose");
}

// Only the last character changes; slashes further in stay, so "C:/mnt/" becomes "C:/mnt\".
String CVolumeManager::ensureTrailingBackslash(const String& path) {
    std::wstring text = wideOf(path);
    if (!text.empty() && text.back() == L'/')
        text.back() = L'\\';
    else if (text.empty() || text.back() != L'\\')
        text.push_back(L'\\');
    return stringOf(text);
}

P<IConstEnum> CVolumeManager::getLogicalDriveStrings() const {
    // 26 drives need 105 units.
    const DWORD length = 2000;
    std::vector<wchar_t> drives(length + 1, L'\0');
    DWORD written = GetLogicalDriveStringsW(length, drives.data());
    if (written == 0)
        throwLastError();
    // When the buffer is too small, Windows returns the size it needs instead of the count
    // written, so the value is capped to keep the scan inside the buffer.
    return enumerateStringList(drives.data(), written < length ? written : length);
}

uint32_t CVolumeManager::getDriveType(const String& path) const {
    return GetDriveTypeW(driveRootOf(path).c_str());
}

bool CVolumeManager::isCDROM(const String& path) const {
    return getDriveType(path) == DRIVE_CDROM;
}

bool CVolumeManager::isRemote(const String& path) const {
    return getDriveType(path) == DRIVE_REMOTE;
}

// Asks the device first and falls back to the drive type last, because a USB hard disk commonly
// reports fixed media and a fixed drive type; its bus is what gives it away.
bool CVolumeManager::isRemovable(const String& path) const {
    std::vector<BYTE> buffer;
    const STORAGE_DEVICE_DESCRIPTOR* descriptor = readDescriptor(path, buffer);
    if (descriptor->RemovableMedia)
        return true;
    switch (descriptor->BusType) {
    case BusType1394:
    case BusTypeFibre:
    case BusTypeUsb:
    case BusTypeSd:
    case BusTypeMmc:
        return true;
    default:
        return getDriveType(path) == DRIVE_REMOVABLE;
    }
}

// The outputs are written only after the system call has succeeded, so a throw leaves the caller's
// variables as they were.
void CVolumeManager::getDiskFreeSpace(const String& path, uint64_t* availableToCaller, uint64_t* totalFree) const {
    std::wstring root = wideOf(ensureTrailingBackslash(path));
    uint64_t available = 0;
    uint64_t free = 0;
    if (m_getDiskFreeSpaceExW) {
        ULARGE_INTEGER callerBytes, freeBytes;
        if (!m_getDiskFreeSpaceExW(root.c_str(), &callerBytes, nullptr, &freeBytes))
            throwLastError();
        available = callerBytes.QuadPart;
        free = freeBytes.QuadPart;
    } else {
        DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
        if (!GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
            throwLastError();
        // The older call knows no per-user figure, so both results are the same. The cast comes
        // before the first multiplication to keep the product in 64 bits: 8 * 512 * 3,000,000 is
        // 12,288,000,000, beyond 32 bits.
        available = free = uint64_t(sectorsPerCluster) * bytesPerSector * freeClusters;
    }
    if (availableToCaller)
        *availableToCaller = available;
    if (totalFree)
        *totalFree = free;
}

// The root goes to Windows as given, and Windows expects it to end with a backslash. The label
// array has one unit more than the call is told of.
String CVolumeManager::getVolumeLabel(const String& root) {
    std::wstring rootPath = wideOf(root);
    wchar_t label[1001] = {};
    if (!GetVolumeInformationW(rootPath.c_str(), label, 1000, nullptr, nullptr, nullptr, nullptr, 0))
        throwLastError();
    return String::fromWChar(label);
}

String CVolumeManager::getVolumePathName(const String& path) const {
    if (!m_getVolumePathNameW)
        return String(nullptr);
    std::wstring text = wideOf(path);
    // Leaves room for a mount path longer than the input, and at least MAX_PATH units. A path of
    // 300 units gives a length of 600: the call is told 602 and the zeroed buffer holds 603, so
    // its last unit stays NUL.
    size_t length = text.size() * 2 < MAX_PATH ? MAX_PATH : text.size() * 2;
    std::vector<wchar_t> mountPath(length + 3, L'\0');
    if (!m_getVolumePathNameW(text.c_str(), mountPath.data(), static_cast<DWORD>(length + 2)))
        return String(nullptr);
    return String::fromWChar(mountPath.data());
}

bool CVolumeManager::hasVolumeNames() const {
    return m_getVolumeNameForVolumeMountPointW != nullptr;
}

String CVolumeManager::getVolumeNameForVolumeMountPoint(const String& mountPath) const {
    if (!m_getVolumeNameForVolumeMountPointW)
        return String(nullptr);
    std::wstring mountPoint = wideOf(ensureTrailingBackslash(mountPath));
    // A GUID name is 49 units; the margin keeps any longer answer terminated.
    std::vector<wchar_t> name(mountPoint.size() + 103, L'\0');
    if (!m_getVolumeNameForVolumeMountPointW(mountPoint.c_str(), name.data(),
                                             static_cast<DWORD>(mountPoint.size() + 101)))
        return String(nullptr);
    return String::fromWChar(name.data());
}

P<IConstEnum> CVolumeManager::getVolumePathNamesForVolumeName(const String& volumeName) const {
    if (!m_getVolumePathNamesForVolumeNameW)
        return nullptr;
    std::wstring name = wideOf(volumeName);
    DWORD needed = 0;
    // A first call without a buffer only asks for the size. Success here means there was nothing
    // to write, so the volume has no mount paths; ERROR_MORE_DATA is the expected answer
    // otherwise, with the size in needed.
    if (m_getVolumePathNamesForVolumeNameW(name.c_str(), nullptr, 0, &needed))
        return enumerateArray(createConstArray());
    if (GetLastError() != ERROR_MORE_DATA)
        throwLastError();
    // The margin covers a mount point added between the two calls.
    const DWORD length = needed + 1000;
    std::vector<wchar_t> paths(length + 1, L'\0');
    if (!m_getVolumePathNamesForVolumeNameW(name.c_str(), paths.data(), length, &needed))
        throwLastError();
    return enumerateStringList(paths.data(), length);
}

P<IConstEnum> CVolumeManager::enumerateVolumeNames() const {
    if (!m_findFirstVolumeW || !m_findNextVolumeW || !m_findVolumeClose)
        return nullptr;
    P<IConstArray> names = createConstArray();
    wchar_t name[261] = {};
    HANDLE search = m_findFirstVolumeW(name, 260);
    // A search that cannot start gives an empty enumeration, whereas null is kept for a system
    // without the functions.
    if (search == INVALID_HANDLE_VALUE)
        return enumerateArray(names);
    // The first name arrives together with the search handle, so it is added before the next one
    // is requested.
    do
        names->add(String::fromWChar(name).get());
    while (m_findNextVolumeW(search, name, 260));
    m_findVolumeClose(search);
    return enumerateArray(names);
}

void CVolumeManager::getStorageDeviceDescriptor(const String& path, void* buffer, uint32_t size) {
    // Only the first character counts, and lower case is rejected rather than converted: "c:\"
    // raises the error, "/C:/" asks for drive C.
    std::wstring letter = drivePartOf(path).substr(0, 1);
    if (letter.empty() || letter[0] < L'A' || letter[0] > L'Z')
        throwStoragePropertiesError(letter, String("Invalid drive letter"));

    std::wstring devicePath = L"\\\\.\\" + letter + L":";
    // Opens the volume device itself, "\\.\C:", not its root folder. An access of 0 is enough to
    // query properties and needs no right to read the disk; the share flags allow for others
    // having the volume open.
    DeviceHandle device(CreateFileW(devicePath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (device.get() == INVALID_HANDLE_VALUE)
        throwStoragePropertiesError(letter, getWin32ErrorText(GetLastError()));

    // Whatever the driver leaves unfilled then reads as zero, which getPhysicalSerialNumber takes
    // as no serial number.
    std::memset(buffer, 0, size);
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    DWORD returned = 0;
    if (!storageQueryFunction()(device.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), buffer, size,
                                &returned, nullptr))
        throwStoragePropertiesError(letter, getWin32ErrorText(GetLastError()));
}

String CVolumeManager::getPhysicalSerialNumber(const String& path) {
    std::vector<BYTE> buffer;
    const STORAGE_DEVICE_DESCRIPTOR* descriptor = readDescriptor(path, buffer);
    const DWORD offset = descriptor->SerialNumberOffset;
    // An offset past the buffer is as good as none.
    if (offset == 0 || offset >= buffer.size())
        return String();
    const char* serial = reinterpret_cast<const char*>(buffer.data() + offset);
    // The offset counts from the start of the descriptor. The text need not end in NUL within the
    // buffer, so strnlen limits it to the bytes that remain: an offset of 9990 leaves at most 10.
    String text = String::fromCodePage(serial, static_cast<int>(strnlen(serial, buffer.size() - offset))).trim(' ');
    std::wstring units = wideOf(text);
    // Skips leading control characters, which would otherwise shift the groups of four that
    // decodeSerialNumber reads. A text with nothing else counts as no serial number.
    size_t printable = 0;
    while (printable < units.size() && units[printable] <= 0x1F)
        ++printable;
    if (printable == units.size())
        return String();
    return decodeSerialNumber(stringOf(units.substr(printable)));
}

// Works on single bytes in groups of four and decodes all of the text or none of it. Blanks used
// as padding are trimmed at the end: "20204142" decodes to two blanks and "BA", and returns "BA".
String CVolumeManager::decodeSerialNumber(const String& text) {
    String bytes = String::toCodePage(text);
    const char* data = static_cast<const char*>(bytes->getData());
    std::string input = data ? std::string(data, static_cast<size_t>(bytes->getByteLength())) : std::string();
    std::string output;
    for (size_t group = 0; group < input.size(); group += 4) {
        int second = printableOfHexPair(input, group + 2);
        int first = second < 0 ? -1 : printableOfHexPair(input, group);
        if (first < 0) {
            // One bad group means the text was not encoded, so what was decoded so far is replaced
            // by the whole input. "1234" ends here: "34" is the character 4, but "12" is a control
            // code. An incomplete last group does the same.
            output = input;
            break;
        }
        output.push_back(static_cast<char>(second));
        output.push_back(static_cast<char>(first));
    }
    return String::fromCodePage(output.c_str(), static_cast<int>(output.size())).trim(' ');
}

} // namespace win32
} // namespace kivo
