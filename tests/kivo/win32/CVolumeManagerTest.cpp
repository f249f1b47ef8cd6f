// The volume manager against Wine's drive C:, through a module that lacks
// the run-time-bound functions, and with a storage device of the test's own
// where Wine's disks cannot show removable buses and serial numbers.
#include "kivo/win32/CVolumeManager.h"

#include "kivo/CError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/IConstEnum.h"
#include "kivo/NextString.h"
#include "kivo/TestText.h"
#include "kivo/win32/FakeStorageDevice.h"
#include "kivo/win32/Win32Error.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::FakeStorageDevice;
using kivo::test::wideText;

namespace {

// The descriptor fields the manager reads, where the system puts them.
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, RemovableMedia) == 10, "RemovableMedia");
// Two DWORDs, four single bytes and three DWORD offsets come before this field: 8 + 4 + 12 = 24.
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, SerialNumberOffset) == 24, "SerialNumberOffset");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) == 28, "BusType");

// Reads the enumerator to its end, so it can be used once. A null enumerator gives an empty
// vector, the same as one without elements; a test that must tell the two apart checks the pointer
// first.
std::vector<std::wstring> textsOf(P<IConstEnum> elements) {
    std::vector<std::wstring> texts;
    while (elements && elements->hasMore())
        texts.push_back(wideText(nextString(elements)));
    return texts;
}

bool contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
    for (const std::wstring& t : texts)
        if (t == text)
            return true;
    return false;
}

std::wstring messageOf(const CException& error) {
    return wideText(error.getMessage());
}

// Exactly one closing separator is replaced or added, and the rest of the path is left as written.
// In "C:/mnt//" the last slash becomes the backslash while the slash before it stays, giving
// "C:/mnt/\".
TEST(CVolumeManager, EnsureTrailingBackslashEndsEveryPathWithOne) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"C:\\mnt\\data", L"C:\\mnt\\data\\"},
        {L"C:/mnt//", L"C:/mnt/\\"},
        {L"", L"\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, wideText(CVolumeManager::ensureTrailingBackslash(String(c.path)))) << c.path;
    // A null string is treated like the empty one and still gives a lone backslash.
    EXPECT_EQ(L"\\", wideText(CVolumeManager::ensureTrailingBackslash(String(nullptr))));
}

TEST(CVolumeManager, DriveCHasOneVolumeGuidNameHoweverItsRootIsWritten) {
    CVolumeManager volumes;
    // Fatal, because without the run-time-bound function every name would be null and the checks
    // below would say nothing.
    ASSERT_TRUE(volumes.hasVolumeNames());
    String name = volumes.getVolumeNameForVolumeMountPoint(String(L"C:\\"));
    ASSERT_FALSE(name->isNull());
    std::wstring text = wideText(name);
    EXPECT_EQ(0u, text.find(L"\\\\?\\Volume{")) << text;
    EXPECT_EQ(L"}\\", text.substr(text.size() - 2)) << text;
    // Both spellings must give the same name as "C:\", which they do once the path ends in one
    // backslash.
    for (const wchar_t* root : {L"C:", L"C:/"})
        EXPECT_EQ(text, wideText(volumes.getVolumeNameForVolumeMountPoint(String(root)))) << root;
}

TEST(CVolumeManager, PathThatIsNoMountPointHasNoVolumeName) {
    CVolumeManager volumes;
    for (const wchar_t* path : {L"C:\\windows", L"Q:\\no-such-drive", L""}) {
        // Cleared before each call, so the non-zero code read afterwards can only come from this
        // lookup and not from an earlier path.
        SetLastError(0);
        EXPECT_TRUE(volumes.getVolumeNameForVolumeMountPoint(String(path))->isNull()) << path;
        // The null name is the only sign of failure in the result; the reason stays in the
        // thread's last error, which the manager must not reset on its way out.
        EXPECT_NE(0u, GetLastError()) << path;
    }
}

TEST(CVolumeManager, WithoutTheFunctionsVolumesHaveNoNamesAndFreeSpaceHasOneValue) {
    // A null module and a loaded one without the volume functions must behave alike: each missing
    // function is noticed when it is looked up and never called.
    for (HMODULE module : {HMODULE(nullptr), GetModuleHandleA("user32.dll")}) {
        CVolumeManager volumes(module);
        EXPECT_FALSE(volumes.hasVolumeNames());
        EXPECT_TRUE(volumes.getVolumeNameForVolumeMountPoint(String(L"C:\\"))->isNull());
        EXPECT_TRUE(volumes.getVolumePathName(String(L"C:\\windows"))->isNull());
        // A null enumerator means that the function is missing. With the function present, an
        // unknown volume raises CFileNotFoundError instead, as the fake volume tests show.
        EXPECT_FALSE(volumes.getVolumePathNamesForVolumeName(String(L"\\\\?\\Volume{x}\\")));
        EXPECT_FALSE(volumes.enumerateVolumeNames());

        // GetDiskFreeSpaceW cannot tell the caller's share from the rest.
        uint64_t available = 0, totalFree = 1;
        // The outputs start out different, 0 and 1, so the two checks below fail if the fallback
        // leaves the first one unwritten or fills the two with different values.
        volumes.getDiskFreeSpace(String(L"C:"), &available, &totalFree);
        EXPECT_GT(available, 0u);
        EXPECT_EQ(available, totalFree);
    }
}

TEST(CVolumeManager, DriveCIsAFixedDriveAmongTheLogicalDrives) {
    CVolumeManager volumes;
    // The drive strings are roots with their backslash, so a search for "C:" alone would find
    // nothing.
    EXPECT_TRUE(contains(textsOf(volumes.getLogicalDriveStrings()), L"C:\\"));

    struct Case {
        const wchar_t* path;
        uint32_t type;
    };
    // The drive type is asked for the root of whatever path is given: surrounding blanks and a
    // leading slash are dropped, folders after the drive are ignored, and a bare letter is enough.
    // A missing drive and an empty path both give DRIVE_NO_ROOT_DIR and raise no error.
    const Case cases[] = {
        {L"C:\\", DRIVE_FIXED},
        {L"/C:/Windows/", DRIVE_FIXED},
        {L"  C:\\Windows  ", DRIVE_FIXED},
        {L"C", DRIVE_FIXED},
        {L"Q:\\", DRIVE_NO_ROOT_DIR},
        {L"", DRIVE_NO_ROOT_DIR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, volumes.getDriveType(String(c.path))) << c.path;
    EXPECT_FALSE(volumes.isCDROM(String(L"C:\\")));
    EXPECT_FALSE(volumes.isRemote(String(L"C:\\")));
}

TEST(CVolumeManager, DriveCHasFreeSpaceAndAnEmptyLabel) {
    CVolumeManager volumes;
    uint64_t available = 0, totalFree = 0;
    volumes.getDiskFreeSpace(String(L"C:/"), &available, &totalFree);
    EXPECT_GT(available, 0u);
    // The caller's share can be smaller than the whole free space, for instance under a quota, but
    // never larger.
    EXPECT_GE(totalFree, available);
    // Either output may be left out.
    volumes.getDiskFreeSpace(String(L"C:\\"), nullptr, &totalFree);
    volumes.getDiskFreeSpace(String(L"C:\\"), &available, nullptr);

    String label = CVolumeManager::getVolumeLabel(String(L"C:\\"));
    // A drive without a label gives an empty string that is not null; a drive that cannot be read
    // throws, so callers need no null check.
    EXPECT_FALSE(label->isNull());
    EXPECT_EQ(L"", wideText(label));
}

TEST(CVolumeManager, ADriveThatIsNotThereRaisesTheSystemsError) {
    CVolumeManager volumes;
    uint64_t available = 0;
    EXPECT_THROW(volumes.getDiskFreeSpace(String(L"Q:\\"), &available, nullptr), CError);
    EXPECT_THROW(CVolumeManager::getVolumeLabel(String(L"Q:\\")), CError);
    // The manager without a module takes the GetDiskFreeSpaceW path, which has to report its
    // failure in the same way as the run-time-bound function.
    EXPECT_THROW(CVolumeManager(nullptr).getDiskFreeSpace(String(L"Q:\\"), &available, nullptr), CError);
}

TEST(CVolumeManager, VolumeOfAPathAndMountPathsOfAVolume) {
    CVolumeManager volumes;
    EXPECT_EQ(L"C:\\", wideText(volumes.getVolumePathName(String(L"C:\\windows\\system32"))));
    EXPECT_EQ(L"C:\\", wideText(volumes.getVolumePathName(String(L"C:\\"))));

    String name = volumes.getVolumeNameForVolumeMountPoint(String(L"C:\\"));
    ASSERT_FALSE(name->isNull());
    EXPECT_TRUE(contains(textsOf(volumes.getVolumePathNamesForVolumeName(name)), L"C:\\"));
    EXPECT_TRUE(contains(textsOf(volumes.enumerateVolumeNames()), wideText(name)));
}

// Each group of four hex digits is two bytes, written out second byte first: "4A4B" is 0x4A 'J'
// and 0x4B 'K', giving "KJ". "41204342" gives " A" and then "BC", which is "ABC" after trimming.
// One bad digit, short group or unprintable byte rejects the decoding as a whole, and the input
// comes back trimmed, never half decoded.
TEST(CVolumeManager, DecodesFourHexDigitsIntoTwoSwappedCharacters) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"4A4B", "KJ"},
        {"414A4A4B", "JAKJ"},
        {"4a4b", "KJ"},
        {"41204342", "ABC"},  // " ABC", trimmed
        {"2020", ""},          // two blanks, trimmed away
        {"003A", "003A"},      // 0x00 is not printable
        {"7F41", "7F41"},
        {"1234567", "1234567"},  // seven digits: the last group is short
        {"4A4G", "4A4G"},
        {"WD-WCC4E1234567", "WD-WCC4E1234567"},
        {"  4A4B ", "4A4B"},  // the blanks are no digits; the whole text, trimmed
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string expected = c.expected;
        // Widening char by char is enough here, since the expected texts are plain ASCII.
        EXPECT_EQ(std::wstring(expected.begin(), expected.end()),
                  wideText(CVolumeManager::decodeSerialNumber(String(c.text))))
            << c.text;
    }
}

// The letter is taken after a leading slash is dropped, so "/c:/" is reported as 'c'. Lower case
// is refused and not converted, and an empty path is reported with nothing between the quotes.
TEST(CVolumeManager, StorageQueryNeedsAnUpperCaseDriveLetter) {
    struct Case {
        const wchar_t* path;
        const wchar_t* letter;
    };
    const Case cases[] = {
        {L"c:\\", L"c"},
        {L"/c:/", L"c"},
        {L"1:\\", L"1"},
        {L"", L""},
    };
    FakeStorageDevice device;
    for (const Case& c : cases) {
        BYTE buffer[64];
        try {
            CVolumeManager::getStorageDeviceDescriptor(String(c.path), buffer, sizeof buffer);
            // Reached only when the call returns normally; without it a missing exception would
            // let the case pass unnoticed.
            ADD_FAILURE() << c.path;
        } catch (const CError& error) {
            EXPECT_EQ(std::wstring(L"Error getting the storage properties for drive letter '") + c.letter +
                          L"' (Invalid drive letter).",
                      messageOf(error));
            EXPECT_EQ(L"Error", wideText(error.getType()));
        }
    }
    // The letter is checked before the device is asked, so none of the refused paths may have led
    // to a query.
    EXPECT_EQ(0, device.calls);
}

TEST(CVolumeManager, StorageQueryAsksForTheStandardDeviceProperty) {
    FakeStorageDevice device;
    device.busType = BusTypeUsb;
    // Filled with a non-zero byte, so that the zero expected at the far end can only come from the
    // manager clearing the buffer.
    std::vector<BYTE> buffer(500, 0xEE);
    // The blank and the slash in front are skipped before the letter is read, and the folder after
    // the drive plays no part.
    CVolumeManager::getStorageDeviceDescriptor(String(L" /C:/Windows"), buffer.data(), 500);
    EXPECT_EQ(0x2D1400u, device.code);
    // The query holds two enum fields and one extra byte, padded to 12 bytes. Zero in both fields
    // selects the device property and the standard query.
    EXPECT_EQ(std::vector<BYTE>(12, 0), device.query);
    // The caller's whole buffer size is passed on, not just the size of the fixed descriptor,
    // because the serial number text lies behind the fixed fields.
    EXPECT_EQ(500u, device.outSize);
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
    EXPECT_EQ(BusTypeUsb, descriptor->BusType);
    // Whatever the device leaves unwritten is cleared.
    EXPECT_EQ(0, buffer[499]);
}

TEST(CVolumeManager, FailedStorageQueryNamesTheDriveAndTheSystemsText) {
    FakeStorageDevice device;
    device.failure = ERROR_NOT_SUPPORTED;
    // The message is built from the same system text the manager uses, so the comparison holds in
    // whatever language the system answers.
    const std::wstring expected = L"Error getting the storage properties for drive letter 'C' (" +
                                  wideText(getWin32ErrorText(ERROR_NOT_SUPPORTED)) + L").";
    BYTE buffer[64];
    try {
        CVolumeManager::getStorageDeviceDescriptor(String(L"C:\\"), buffer, sizeof buffer);
        ADD_FAILURE();
    } catch (const CError& error) {
        EXPECT_EQ(expected, messageOf(error));
    }
    // Both calls rest on the same storage query and let its error through; a failed query is not
    // turned into "not removable" or an empty serial number.
    EXPECT_THROW(CVolumeManager().isRemovable(String(L"C:\\")), CError);
    EXPECT_THROW(CVolumeManager::getPhysicalSerialNumber(String(L"C:\\")), CError);
}

TEST(CVolumeManager, ADriveThatDoesNotOpenNamesTheSystemsText) {
    // Q: does not exist: the device path does not open.
    BYTE buffer[64];
    try {
        CVolumeManager::getStorageDeviceDescriptor(String(L"Q:\\"), buffer, sizeof buffer);
        ADD_FAILURE();
    } catch (const CError& error) {
        EXPECT_EQ(0u, messageOf(error).find(L"Error getting the storage properties for drive letter 'Q' ("))
            << messageOf(error);
        // Q is a valid upper-case letter, so the error has to come from opening the device and not
        // from the letter check.
        EXPECT_EQ(std::wstring::npos, messageOf(error).find(L"Invalid drive letter")) << messageOf(error);
    }
}

TEST(CVolumeManager, RemovableByMediaOrByBus) {
    struct Case {
        BOOLEAN removableMedia;
        STORAGE_BUS_TYPE bus;
        bool removable;
    };
    // Either sign is enough: the media flag on a bus such as ATA, or a bus from the list USB,
    // 1394, Fibre, SD and MMC without the flag. SCSI, SATA, ATA and an unknown bus do not count by
    // themselves.
    const Case cases[] = {
        {FALSE, BusTypeUsb, true},     {FALSE, BusType1394, true}, {FALSE, BusTypeFibre, true},
        {FALSE, BusTypeSd, true},      {FALSE, BusTypeMmc, true},  {TRUE, BusTypeAta, true},
        {TRUE, BusTypeSata, true},     {FALSE, BusTypeSata, false}, {FALSE, BusTypeAta, false},
        {FALSE, BusTypeScsi, false},   {FALSE, BusTypeUnknown, false},
    };
    FakeStorageDevice device;
    CVolumeManager volumes;
    for (const Case& c : cases) {
        device.removableMedia = c.removableMedia;
        device.busType = c.bus;
        // Drive C: is a fixed drive, so only the descriptor can make it removable.
        EXPECT_EQ(c.removable, volumes.isRemovable(String(L"C:\\"))) << int(c.bus) << "/" << int(c.removableMedia);
    }
    // The size of the buffer isRemovable hands to the device. The out-of-range serial number test
    // uses the same figure as its first bad offset.
    EXPECT_EQ(10000u, device.outSize);
}

TEST(CVolumeManager, PhysicalSerialNumberIsTheDescriptorsTextDecoded) {
    struct Case {
        const char* bytes;  // null: no serial number (offset 0)
        const char* expected;
    };
    // Leading control characters and blanks go before decoding, so "  20202020" decodes to blanks
    // and ends up empty, whereas decodeSerialNumber alone would refuse the blanks and keep the
    // digits. "3457" is '4' and 'W', swapped to "W4".
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"  WD-WCC4E1234567  ", "WD-WCC4E1234567"},
        {"\x01\x1F" "S3Z9NB0K", "S3Z9NB0K"},  // leading control characters dropped
        {"\x01\x02\x1F", ""},
        {"3457", "W4"},
        {"  20202020", ""},
        {"1234567", "1234567"},
    };
    FakeStorageDevice device;
    for (const Case& c : cases) {
        // Offset 0 means that the descriptor has no serial number at all, which is a different
        // path from a valid offset to an empty text. Both must give an empty string that is not
        // null.
        if (c.bytes)
            device.setSerialNumber(c.bytes);
        else
            device.serialNumberOffset = 0;
        String serial = CVolumeManager::getPhysicalSerialNumber(String(L"C:\\"));
        EXPECT_FALSE(serial->isNull()) << (c.bytes ? c.bytes : "(none)");
        EXPECT_EQ(std::wstring(c.expected, c.expected + strlen(c.expected)), wideText(serial))
            << (c.bytes ? c.bytes : "(none)");
    }
}

TEST(CVolumeManager, SerialNumberOutsideTheDescriptorBufferIsNone) {
    FakeStorageDevice device;
    // 10000 is the first offset past a buffer of that size. 0xFFFFFFF0 lies so near the top of the
    // 32-bit range that adding even 16 to it wraps to 0, so a bounds check must hold there too.
    for (DWORD offset : {DWORD(10000), DWORD(0xFFFFFFF0)}) {
        device.serialNumberOffset = offset;
        EXPECT_EQ(L"", wideText(CVolumeManager::getPhysicalSerialNumber(String(L"C:\\")))) << offset;
    }
}

TEST(CVolumeManager, WinesDriveCAnswersTheStorageQuery) {
    std::vector<BYTE> buffer(10000, 0xEE);
    // Only the absence of errors is checked on the real drive, since its bus and serial number
    // depend on the machine.
    ASSERT_NO_THROW(CVolumeManager::getStorageDeviceDescriptor(String(L"C:\\"), buffer.data(), 10000));
    EXPECT_NO_THROW(CVolumeManager().isRemovable(String(L"C:\\")));
    EXPECT_FALSE(CVolumeManager::getPhysicalSerialNumber(String(L"C:\\"))->isNull());
}

} // namespace

namespace {

// The tests' own volume functions (tests/volumes/FakeVolumeKernel.cpp).
HMODULE fakeVolumes() {
    HMODULE module = LoadLibraryA("kivo_fake_volumes.dll");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
    // in a function that returns one.
    EXPECT_TRUE(module);
    return module;
}

TEST(CVolumeManagerFakeVolumes, MountPathsAreTheSystemsListInItsOrder) {
    CVolumeManager volumes(fakeVolumes());
    struct Case {
        const wchar_t* name;
        std::vector<std::wstring> paths;
    };
    // The paths are passed on untouched: "D:" gets no backslash, and the order is the one the
    // system gave.
    const Case cases[] = {
        {L"\\\\?\\Volume{c}\\", {L"C:\\"}},
        {L"\\\\?\\Volume{d}\\", {L"C:\\mnt\\data\\", L"D:"}},
        // The length probe succeeds: no mount points.
        {L"\\\\?\\Volume{e}\\", {}},
    };
    for (const Case& c : cases) {
        P<IConstEnum> paths = volumes.getVolumePathNamesForVolumeName(String(c.name));
        // textsOf turns a null enumerator into an empty vector as well, so without this check
        // volume {e} would also pass if the manager gave no enumerator.
        ASSERT_TRUE(paths) << c.name;
        EXPECT_EQ(c.paths, textsOf(paths)) << c.name;
    }
    EXPECT_THROW(volumes.getVolumePathNamesForVolumeName(String(L"\\\\?\\Volume{f}\\")), CError);
    // A volume the system does not know has its own error type, apart from the plain CError for a
    // volume such as {f}, which is enumerated but whose paths cannot be read.
    EXPECT_THROW(volumes.getVolumePathNamesForVolumeName(String(L"\\\\?\\Volume{x}\\")), CFileNotFoundError);
}

TEST(CVolumeManagerFakeVolumes, VolumeNamesAreFoundInOrderAndTheSearchIsClosed) {
    HMODULE module = fakeVolumes();
    CVolumeManager volumes(module);
    // textsOf runs the enumeration to its end before the open searches are counted below. The
    // extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::wstring>{L"\\\\?\\Volume{c}\\", L"\\\\?\\Volume{d}\\", L"\\\\?\\Volume{e}\\",
                                         L"\\\\?\\Volume{f}\\"}),
              textsOf(volumes.enumerateVolumeNames()));
    auto openSearches = reinterpret_cast<int(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "FakeVolumeKernel_OpenSearches")));
    ASSERT_TRUE(openSearches);
    EXPECT_EQ(0, openSearches());
    // The mount point is given without its closing backslash, which the manager adds before
    // asking.
    EXPECT_EQ(L"\\\\?\\Volume{d}\\", wideText(volumes.getVolumeNameForVolumeMountPoint(String(L"C:\\mnt\\data"))));
}

// This module has the name lookup but not the search or the path list, so each function's absence
// has to be handled by itself and one being there says nothing about the others.
TEST(CVolumeManagerFakeVolumes, WithoutTheSearchFunctionsThereIsNoVolumeList) {
    CVolumeManager volumes(LoadLibraryA("kivo_fake_volume_names.dll"));
    EXPECT_TRUE(volumes.hasVolumeNames());
    EXPECT_FALSE(volumes.enumerateVolumeNames());
    EXPECT_FALSE(volumes.getVolumePathNamesForVolumeName(String(L"\\\\?\\Volume{c}\\")));
}

} // namespace
