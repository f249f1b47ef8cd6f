/*
 * Compares what the system hub says about the machine with what Windows itself answers to the same
 * question. The fixture clears the global object factory around each test and fetches the hub
 * anew, so no test sees another's state. Network adapters are handled differently: the hub reaches
 * the adapter query through a replaceable function pointer, and fakes put there return fixed
 * records or errors, steered by file-level globals. File times are checked against ticks that the
 * test has written to a file of its own.
 */
#include "kivo/win32/CSystem.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"
#include "kivo/IDisplayInformation.h"
#include "kivo/IDisplaySetting.h"
#include "kivo/IFileTimes.h"
#include "kivo/IEnum.h"
#include "kivo/INetworkAdapterInformation.h"
#include "kivo/IProcessorInformation.h"
#include "kivo/win32/AdaptersAddressesFunction.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"

#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::wideText;

namespace {

// hub is a raw pointer into the object that system holds, so it is valid only while system is set.
class CSystemMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGlobalObjFactory::getFactory().cleanup();
        system = getGlobalInstance<ISystem>();
        hub = cast<win32::IWin32System>(system.get());
        ASSERT_TRUE(hub);
    }
    void TearDown() override {
        // The borrowed pointer goes first, then the reference behind it, and only then is the
        // factory emptied.
        hub = nullptr;
        system = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    P<ISystem> system;
    win32::IWin32System* hub = nullptr;
};

TEST_F(CSystemMachineTest, ProcessProcessorsAndMemory) {
    EXPECT_EQ(GetCurrentProcessId(), hub->getCurrentProcessId());

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(static_cast<int32_t>(info.dwNumberOfProcessors), hub->GetProcessorCount());

    // The made-up starting values would show up in the comparison of the totals if getMemoryInfo
    // left those fields unwritten.
    MemoryInfo memory = {1, 2, 3, 4};
    hub->getMemoryInfo(memory);
    MEMORYSTATUSEX status;
    // GlobalMemoryStatusEx fails unless the caller has filled in the structure size.
    status.dwLength = sizeof(status);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalVirtual, memory.totalVirtual);
    EXPECT_EQ(status.ullTotalPhys, memory.totalPhysical);
    // Free memory changes between two calls, so the available amounts are only held to a range and
    // not to the values in status.
    EXPECT_GT(memory.availableVirtual, 0u);
    EXPECT_LE(memory.availableVirtual, memory.totalVirtual);
    EXPECT_GT(memory.availablePhysical, 0u);
    EXPECT_LE(memory.availablePhysical, memory.totalPhysical);
}

TEST_F(CSystemMachineTest, ProcessorAndDisplays) {
    P<IProcessorInformation> processor = hub->getProcessorInformation();
    ASSERT_TRUE(processor);
    EXPECT_EQ(hub->GetProcessorCount(), processor->getLogicalProcessorCount());
    // CPUID delivers the vendor string in three 32-bit registers, which makes 3 * 4 = 12
    // characters.
    EXPECT_EQ(12u, wideText(processor->getVendorString()).size());
    // Each call builds a new object. processor is still held here, so the second object cannot
    // have been given the same address.
    EXPECT_NE(processor.get(), hub->getProcessorInformation().get());

    std::vector<std::wstring> attached;
    // The initializer sets cb, the first member, which EnumDisplayDevicesW needs to know the size
    // of the structure.
    DISPLAY_DEVICEW device = {sizeof(device)};
    // The call returns FALSE once index is past the last device. Devices that are not part of the
    // desktop are left out, because the hub is expected to list attached ones only.
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, EDD_GET_DEVICE_INTERFACE_NAME); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
            attached.push_back(device.DeviceString);
    }
    P<IArray> displays = hub->getDisplayInformation();
    ASSERT_TRUE(displays);
    ASSERT_EQ(static_cast<int>(attached.size()), displays->getCount());
    // Guards the access to element 0 below.
    ASSERT_FALSE(attached.empty());
    P<IDisplayInformation> first = cast<IDisplayInformation>(displays->get(0));
    ASSERT_TRUE(first);
    EXPECT_FALSE(wideText(first->getName()).empty());
    DisplayRect rect = first->getRect();
    // SM_CXSCREEN and SM_CYSCREEN measure the primary display, so the hub's first entry has to be
    // that one.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), rect.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), rect.height);
    EXPECT_GT(first->getSettings()->getCount(), 0);
}

// Adapter records a test hands the hub: wired, loopback, wireless, tunnel.
struct FakeAdapters {
    // The records point into the two arrays below and at each other, so a copy would still refer
    // to the original. The object must stay in place while g_adapters points at it.
    IP_ADAPTER_ADDRESSES records[4];
    char names[4][8];
    wchar_t descriptions[4][16];

    FakeAdapters() {
        // Every pointer and number not set below reads as null or zero, such as the address lists.
        ZeroMemory(records, sizeof(records));
        const DWORD types[] = {IF_TYPE_ETHERNET_CSMACD, IF_TYPE_SOFTWARE_LOOPBACK, IF_TYPE_IEEE80211, IF_TYPE_TUNNEL};
        for (int i = 0; i < 4; ++i) {
            // Both texts fit their arrays: "{3}" takes 4 of 8 characters and "adapter 3" takes 10
            // of 16, terminators included.
            wsprintfA(names[i], "{%d}", i);
            wsprintfW(descriptions[i], L"adapter %d", i);
            records[i].AdapterName = names[i];
            records[i].Description = descriptions[i];
            records[i].FriendlyName = descriptions[i];
            records[i].DnsSuffix = const_cast<wchar_t*>(L"");
            records[i].IfType = types[i];
            // Links 0 to 1 to 2 to 3 and ends the chain with null at the last record.
            records[i].Next = i < 3 ? &records[i + 1] : nullptr;
        }
    }
};

// The fakes are plain function pointers with the signature of the Windows call and get no context
// argument, so the test passes them records, result and call count through globals.
FakeAdapters* g_adapters = nullptr;
ULONG g_adapterResult = ERROR_SUCCESS;
int g_adapterCalls = 0;

// Asks for a buffer of 20000 bytes first, then answers g_adapterResult.
ULONG WINAPI fakeAdaptersAddresses(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES addresses, PULONG size) {
    // Counts the calls refused for a small buffer too, which is what the expected totals rely on.
    ++g_adapterCalls;
    if (*size < 20000) {
        *size = 20000;
        return ERROR_BUFFER_OVERFLOW;
    }
    // An error is reported only once the buffer is large enough, so a failing query also goes
    // through the growing step first.
    if (g_adapterResult != ERROR_SUCCESS)
        return g_adapterResult;
    *addresses = g_adapters->records[0];
    // Only the head record was copied. Its Next still points into g_adapters, so the caller walks
    // on through the test's own records.
    return ERROR_SUCCESS;
}

// Raises the demanded size on every call, so a buffer grown to the last answer is again too small.
ULONG WINAPI alwaysOverflowing(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG size) {
    ++g_adapterCalls;
    *size += 1000;
    return ERROR_BUFFER_OVERFLOW;
}

// Uses up the enumeration, so a second pass over the same object would find nothing.
std::vector<std::wstring> adapterDescriptions(const P<IEnum>& adapters) {
    std::vector<std::wstring> descriptions;
    while (adapters->hasMore()) {
        P<IBase> next = adapters->nextMutable();
        // next keeps the element referenced while the result of the cast is used.
        descriptions.push_back(wideText(cast<INetworkAdapterInformation>(next.get())->getDescription()));
    }
    return descriptions;
}

TEST_F(CSystemMachineTest, NetworkAdaptersAreTheWiredAndWirelessOnes) {
    FakeAdapters fake;
    g_adapters = &fake;
    // The pointer is shared by the whole process, so the real function is saved here and put back
    // at the end. The checks in between are all EXPECTs, which do not leave the test early.
    win32::GetAdaptersAddressesFunction real = win32::adaptersAddressesFunction();
    win32::adaptersAddressesFunction() = fakeAdaptersAddresses;

    g_adapterResult = ERROR_SUCCESS;
    g_adapterCalls = 0;
    // Records 1 and 3, loopback and tunnel, are filtered out, and the order of the rest is kept.
    EXPECT_EQ((std::vector<std::wstring>{L"adapter 0", L"adapter 2"}),
              adapterDescriptions(hub->getNetworkAdapterInformation()));
    // One call learns the size of 20000 and the second fills the buffer.
    EXPECT_EQ(2, g_adapterCalls);

    // A failed query is an empty list, and so is a buffer that never suffices
    // after three retries.
    g_adapterResult = ERROR_NO_DATA;
    EXPECT_TRUE(adapterDescriptions(hub->getNetworkAdapterInformation()).empty());
    win32::adaptersAddressesFunction() = alwaysOverflowing;
    g_adapterCalls = 0;
    EXPECT_TRUE(adapterDescriptions(hub->getNetworkAdapterInformation()).empty());
    // The first attempt and three retries make four calls.
    EXPECT_EQ(4, g_adapterCalls);

    win32::adaptersAddressesFunction() = real;
    // Whatever Wine reports builds.
    P<IEnum> adapters = hub->getNetworkAdapterInformation();
    ASSERT_TRUE(adapters);
    // The texts depend on the machine and are dropped. The walk only shows that every adapter can
    // be described.
    adapterDescriptions(adapters);
}

TEST_F(CSystemMachineTest, DescribesTheOperatingSystem) {
    COSVersionInfo info = hub->GetOSDescription();
    std::wstring text = wideText(info.getDescription());
    EXPECT_EQ(0u, text.find(L"Microsoft Windows ")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L" (build ")) << text;
    EXPECT_GE(info.getMajor(), 5);
    // The build number is looked for in the text alone, while the separate build field is expected
    // to be 0.
    EXPECT_EQ(0, info.getBuild());
}

TEST_F(CSystemMachineTest, ReleaseTestsFollowTheReportedVersion) {
    OSVERSIONINFOW version;
    ZeroMemory(&version, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExW(&version));
    ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), version.dwPlatformId);
    // Packs the version so that one comparison orders it: 6.1 becomes 0x601, which is above 0x600
    // and below 0x602.
    const DWORD v = (version.dwMajorVersion << 8) | version.dwMinorVersion;

    EXPECT_TRUE(hub->isWinNT());
    // On the NT line, 5.0 and up counts as later than 98 and Me as well, so three tests share one
    // bound.
    EXPECT_EQ(v >= 0x500, hub->isWin98OrLater());
    EXPECT_EQ(v >= 0x500, hub->isWinMeOrLater());
    EXPECT_EQ(v >= 0x500, hub->isWin2000OrLater());
    // True for 5.1 and 5.2 but not for 6.0, unlike the "or later" test below it.
    EXPECT_EQ(version.dwMajorVersion == 5 && version.dwMinorVersion >= 1, hub->isWinXP());
    EXPECT_EQ(v >= 0x501, hub->isWinXPOrLater());
    EXPECT_EQ(v >= 0x600, hub->isWinVistaOrLater());
    EXPECT_EQ(v >= 0x601, hub->isWin7OrLater());
    EXPECT_EQ(v >= 0x602, hub->isWin8OrLater());
}

TEST_F(CSystemMachineTest, LibraryVersions) {
    // Wine's shell libraries answer DllGetVersion; kernel32 has none, and a
    // missing library gives 0 as well.
    const int32_t shell32 = hub->getDllVersion(String(L"shell32.dll"));
    // Versions carry the major number in the upper 16 bits and the minor number in the lower, so
    // 0x40000 is 4.0.
    EXPECT_GT(shell32, 0x40000);
    EXPECT_EQ(0, hub->getDllVersion(String(L"kernel32.dll")));
    EXPECT_EQ(0, hub->getDllVersion(String(L"no-such-library-kivo.dll")));

    EXPECT_EQ(shell32, hub->getShell32Version());
    EXPECT_EQ(hub->getDllVersion(String(L"shlwapi.dll")), hub->getShlwapiVersion());
    const int32_t comctl32 = hub->getDllVersion(String(L"comctl32.dll"));
    // When comctl32 reports no version, the hub is expected to assume 4.0 instead of passing on
    // the 0.
    EXPECT_EQ(comctl32 == 0 ? 0x40000 : comctl32, hub->getComctl32Version());

    // For a version of 6.0, at least 6.0 and at least 5.65535 hold, while 6.1 and 7.0 do not. The
    // second case shows that a high minor number cannot outweigh the major one.
    const int32_t major = shell32 >> 16, minor = shell32 & 0xFFFF;
    EXPECT_TRUE(hub->isShell32VersionAtLeast(major, minor));
    EXPECT_TRUE(hub->isShell32VersionAtLeast(major - 1, 0xFFFF));
    EXPECT_FALSE(hub->isShell32VersionAtLeast(major, minor + 1));
    EXPECT_FALSE(hub->isShell32VersionAtLeast(major + 1, 0));
    EXPECT_TRUE(hub->isShlwapiVersionAtLeast(4, 0));
    EXPECT_TRUE(hub->isComctl32VersionAtLeast(4, 0));
}

TEST_F(CSystemMachineTest, TouchInputAndDpiAwareness) {
    const int digitizer = GetSystemMetrics(SM_DIGITIZER) & 0xFF;
    // A digitizer must be ready and also be either multi-input or built-in touch. A ready pen
    // alone does not count.
    const bool touch = (digitizer & NID_READY) && (digitizer & (NID_MULTI_INPUT | NID_INTEGRATED_TOUCH));
    // On XP the answer has to be false whatever the metric says.
    EXPECT_EQ(touch && !hub->isWinXP(), hub->isTouchInputAvailable());

    // The first answer is kept for the process.
    const bool aware = hub->isDPIAware();
    EXPECT_EQ(aware, hub->isDPIAware());
    EXPECT_EQ(IsProcessDPIAware() != FALSE, aware);
}

TEST_F(CSystemMachineTest, FileTimes) {
    ScratchFolder folder;
    const std::wstring path = folder.path() + L"\\times.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // Last access 1990-01-01 and last write 1970-01-01, both 00:00 UTC.
    auto fileTimeOf = [](unsigned long long ticks) {
        // A FILETIME counts 100-nanosecond ticks since 1601, split into two 32-bit halves.
        FILETIME time;
        time.dwLowDateTime = static_cast<DWORD>(ticks);
        time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        return time;
    };
    FILETIME access = fileTimeOf(122756256000000000ULL);
    FILETIME write = fileTimeOf(116444736000000000ULL);
    // The null leaves the creation time as the file system set it.
    ASSERT_TRUE(SetFileTime(file, nullptr, &access, &write));
    // The file was opened without any sharing, so the hub could not open it before this handle is
    // closed.
    CloseHandle(file);

    P<IFileTimes> times = hub->getFileTimes(toUri(String(path.c_str())).get());
    ASSERT_TRUE(times);
    // The hub counts milliseconds from 1900-01-01. From there to 1970 are 25567 days of 86400000
    // ms, which gives 2208988800000, and the access time lies another 631152000000 ms later.
    EXPECT_EQ(2208988800000LL, times->getModifiedTime());
    EXPECT_EQ(2840140800000LL, times->getLastAccessTime());
    // The Linux file systems under Wine keep no creation time of their own.
    EXPECT_GT(times->getCreationTime(), 0);

    // Whatever cannot be opened for reading alone gives three zeros.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    // This handle would let readers in, so the zeros for path come from an open that does not
    // accept an existing writer.
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    const std::wstring missing = folder.path() + L"\\missing.txt";
    // The folder fails too, since CreateFileW opens a directory only with
    // FILE_FLAG_BACKUP_SEMANTICS.
    const std::wstring cases[] = {path, missing, folder.path()};
    for (const std::wstring& item : cases) {
        // Failure is reported through an object holding zeros, not through null.
        P<IFileTimes> zero = hub->getFileTimes(toUri(String(item.c_str())).get());
        EXPECT_EQ(0, zero->getCreationTime()) << item;
        EXPECT_EQ(0, zero->getLastAccessTime()) << item;
        EXPECT_EQ(0, zero->getModifiedTime()) << item;
    }
    CloseHandle(writer);
}

} // namespace
