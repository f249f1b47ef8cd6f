/*
 * Tests how raw Windows version facts become a product description and a four-part version number.
 * Rows of Case are turned by factsOf into OSVersionFacts, passed to describeOperatingSystem and
 * compared with the exact expected text, so releases other than the running one are covered too. A
 * separate test changes the platform id and expects a refusal. The last one reads the facts of the
 * running system and compares the result with what ntdll and GetNativeSystemInfo report.
 */
#include "kivo/win32/OSDescription.h"

#include "kivo/CException.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::wideText;

namespace {

const WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
const WORD kAmd64 = PROCESSOR_ARCHITECTURE_AMD64;
const WORD kItanium = PROCESSOR_ARCHITECTURE_IA64;
const BYTE kWorkstation = VER_NT_WORKSTATION;
const BYTE kServer = VER_NT_SERVER;

// One row of input facts and the text they must give. Rows from major 6 on vary the edition number
// and leave suite at 0; rows below 6 leave edition at 0 and tell editions apart by suite, product
// type and architecture.
struct Case {
    DWORD major, minor, build;
    BYTE productType;
    WORD suite;
    WORD architecture;
    DWORD edition;
    // True only in the row for Windows Server 2003 R2. The 6.1 and 6.3 server rows expect R2 with
    // the flag false, because there the version number already implies it.
    bool serverR2;
    const wchar_t* servicePack;
    const wchar_t* expected;
};

// Builds the facts of an NT release from a row. Zeroing first matters for szCSDVersion: it has 128
// characters and wcsncpy writes at most 127, so the last one stays zero and the text is terminated
// however long the service pack name is.
OSVersionFacts factsOf(const Case& c) {
    OSVersionFacts facts;
    ZeroMemory(&facts, sizeof(facts));
    facts.version.dwOSVersionInfoSize = sizeof(facts.version);
    facts.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    facts.version.dwMajorVersion = c.major;
    facts.version.dwMinorVersion = c.minor;
    facts.version.dwBuildNumber = c.build;
    facts.version.wProductType = c.productType;
    facts.version.wSuiteMask = c.suite;
    wcsncpy(facts.version.szCSDVersion, c.servicePack, 127);
    facts.architecture = c.architecture;
    facts.productType = c.edition;
    facts.serverR2 = c.serverR2;
    return facts;
}

// The first row reads: version 6.1 on a workstation gives Windows 7, edition 48 gives
// Professional, then come the service pack, build 7601 and, for AMD64, 64-bit. With kServer the
// same 6.1 gives Windows Server 2008 R2. Texts are compared whole, so spaces and commas count. The
// first row must stay first, as the version test uses kCases[0].
const Case kCases[] = {
    {6, 1, 7601, kWorkstation, 0, kAmd64, 48, false, L"Service Pack 1",
     L"Microsoft Windows 7 Professional Service Pack 1 (build 7601), 64-bit"},
    {6, 0, 6002, kWorkstation, 0, kX86, 1, false, L"Service Pack 2",
     L"Microsoft Windows Vista Ultimate Edition Service Pack 2 (build 6002), 32-bit"},
    {6, 0, 6001, kServer, 0, kAmd64, 8, false, L"", L"Microsoft Windows Server 2008 Datacenter Edition (build 6001), 64-bit"},
    {6, 1, 7600, kServer, 0, kAmd64, 12, false, L"",
     L"Microsoft Windows Server 2008 R2 Datacenter Edition (core installation) (build 7600), 64-bit"},
    {6, 2, 9200, kWorkstation, 0, kX86, 48, false, L"", L"Microsoft Windows 8 Professional (build 9200), 32-bit"},
    {6, 2, 9200, kServer, 0, kAmd64, 7, false, L"", L"Microsoft Windows Server 2012 Standard Edition (build 9200), 64-bit"},
    {6, 3, 9600, kWorkstation, 0, kAmd64, 4, false, L"", L"Microsoft Windows 8.1 Enterprise Edition (build 9600), 64-bit"},
    {6, 3, 9600, kServer, 0, kAmd64, 17, false, L"", L"Microsoft Windows Server 2012 R2 Web Server Edition (build 9600), 64-bit"},
    {6, 4, 9841, kWorkstation, 0, kX86, 48, false, L"", L"Microsoft Windows 10 Professional (build 9841), 32-bit"},
    {10, 0, 19045, kWorkstation, 0, kAmd64, 48, false, L"", L"Microsoft Windows 10 Professional (build 19045), 64-bit"},
    {10, 0, 17763, kServer, 0, kAmd64, 8, false, L"", L"Microsoft Windows 10 Server Datacenter Edition (build 17763), 64-bit"},
    // An edition outside the table adds nothing; neither does a minor
    // version the list does not name, nor an architecture without a size.
    {6, 1, 7601, kWorkstation, 0, kX86, 5, false, L"", L"Microsoft Windows 7  (build 7601), 32-bit"},
    {6, 9, 1, kWorkstation, 0, kX86, 48, false, L"", L"Microsoft Professional (build 1), 32-bit"},
    {10, 0, 19045, kWorkstation, 0, kItanium, 48, false, L"", L"Microsoft Windows 10 Professional (build 19045)"},
    // Windows Server 2003 and its relatives: no word size below major 6.
    {5, 2, 3790, kServer, 2, kX86, 0, true, L"Service Pack 2",
     L"Microsoft Windows Server 2003 R2, Enterprise Edition Service Pack 2 (build 3790)"},
    {5, 2, 3790, kServer, 0, kX86, 0, false, L"", L"Microsoft Windows Server 2003, Standard Edition (build 3790)"},
    {5, 2, 3790, kServer, 0x4000, kX86, 0, false, L"", L"Microsoft Windows Server 2003, Compute Cluster Edition (build 3790)"},
    {5, 2, 3790, kServer, 0x80, kX86, 0, false, L"", L"Microsoft Windows Server 2003, Datacenter Edition (build 3790)"},
    {5, 2, 3790, kServer, 0x400, kX86, 0, false, L"", L"Microsoft Windows Server 2003, Web Edition (build 3790)"},
    {5, 2, 3790, kServer, 0x80, kItanium, 0, false, L"",
     L"Microsoft Windows Server 2003, Datacenter Edition for Itanium-based Systems (build 3790)"},
    {5, 2, 3790, kServer, 2, kItanium, 0, false, L"",
     L"Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)"},
    {5, 2, 3790, kServer, 0, kItanium, 0, false, L"", L"Microsoft Windows Server 2003,  (build 3790)"},
    {5, 2, 3790, kServer, 0x80, kAmd64, 0, false, L"", L"Microsoft Windows Server 2003, Datacenter x64 Edition (build 3790)"},
    {5, 2, 3790, kServer, 2, kAmd64, 0, false, L"", L"Microsoft Windows Server 2003, Enterprise x64 Edition (build 3790)"},
    {5, 2, 3790, kServer, 0, kAmd64, 0, false, L"", L"Microsoft Windows Server 2003, Standard x64 Edition (build 3790)"},
    {5, 2, 3790, kWorkstation, 0, kAmd64, 0, false, L"Service Pack 2",
     L"Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790)"},
    {5, 2, 3790, kServer, 0x2000, kX86, 0, false, L"", L"Microsoft Windows Storage Server 2003Standard Edition (build 3790)"},
    {5, 2, 3790, kServer, 0x8000, kX86, 0, false, L"", L"Microsoft Windows Home ServerStandard Edition (build 3790)"},
    {5, 1, 2600, kWorkstation, 0x200, kX86, 0, false, L"Service Pack 3",
     L"Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
    {5, 1, 2600, kWorkstation, 0, kX86, 0, false, L"", L"Microsoft Windows XP Professional (build 2600)"},
    {5, 0, 2195, kWorkstation, 0, kX86, 0, false, L"Service Pack 4",
     L"Microsoft Windows 2000 Professional Service Pack 4 (build 2195)"},
    {5, 0, 2195, kServer, 0x80, kX86, 0, false, L"", L"Microsoft Windows 2000 Datacenter Server (build 2195)"},
    {5, 0, 2195, kServer, 2, kX86, 0, false, L"", L"Microsoft Windows 2000 Advanced Server (build 2195)"},
    {5, 0, 2195, kServer, 0, kX86, 0, false, L"", L"Microsoft Windows 2000 Server (build 2195)"},
    // NT 4.0 passes the refusal but has no release name.
    {4, 0, 1381, kWorkstation, 0, kX86, 0, false, L"Service Pack 6", L"Microsoft  Service Pack 6 (build 1381)"},
};

TEST(OSDescriptionTest, DescribesEachReleaseAndEdition) {
    for (const Case& c : kCases) {
        COSVersionInfo info = describeOperatingSystem(factsOf(c));
        EXPECT_EQ(std::wstring(c.expected), wideText(info.getDescription())) << c.expected;
        EXPECT_EQ(static_cast<int32_t>(c.major), info.getMajor());
        EXPECT_EQ(static_cast<int32_t>(c.minor), info.getMinor());
        // The Windows build number goes into the revision part and the build part is 0, so 6.1
        // build 7601 has the parts 6, 1, 0 and 7601.
        EXPECT_EQ(0, info.getBuild());
        EXPECT_EQ(static_cast<int32_t>(c.build), info.getRevision());
    }
}

TEST(OSDescriptionTest, VersionPrintsMajorMinorZeroBuild) {
    COSVersionInfo info = describeOperatingSystem(factsOf(kCases[0]));
    EXPECT_EQ(L"6.1.0.7601", wideText(info.toString()));
}

TEST(OSDescriptionTest, RefusesTheOtherLine) {
    Case windows98 = {4, 10, 1998, kWorkstation, 0, kX86, 0, false, L"", L""};
    OSVersionFacts facts = factsOf(windows98);
    // factsOf sets the NT platform id for every row, so the other family has to be chosen after
    // the call.
    facts.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    try {
        describeOperatingSystem(facts);
        // Reached only if nothing was thrown; without it the test would pass with no refusal at
        // all.
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(L"Unsupported OS", wideText(e.getMessage()));
        EXPECT_TRUE(e.getType()->isNull());
    }
}

TEST(OSDescriptionTest, DescribesTheRunningSystem) {
    OSVersionFacts facts = readOSVersionFacts();
    COSVersionInfo info = describeOperatingSystem(facts);
    std::wstring text = wideText(info.getDescription());

    // RtlGetVersion gives the true version, while GetVersionEx can report 6.2 on later releases to
    // a program whose manifest does not name them. The structure size must be set before the call,
    // and 0 means success.
    OSVERSIONINFOEXW version;
    ZeroMemory(&version, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    typedef LONG(WINAPI * RtlGetVersionFunction)(OSVERSIONINFOEXW*);
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    ASSERT_NE(nullptr, rtlGetVersion);
    ASSERT_EQ(0, rtlGetVersion(&version));

    EXPECT_EQ(0u, text.find(L"Microsoft Windows ")) << text;
    EXPECT_EQ(static_cast<int32_t>(version.dwMajorVersion), info.getMajor());
    EXPECT_EQ(static_cast<int32_t>(version.dwMinorVersion), info.getMinor());
    EXPECT_EQ(static_cast<int32_t>(version.dwBuildNumber), info.getRevision());
    // The closing parenthesis keeps a longer number from matching: build 760 is not found in
    // "(build 7601)".
    std::wstring build = L" (build " + std::to_wstring(version.dwBuildNumber) + L")";
    EXPECT_NE(std::wstring::npos, text.find(build)) << text;

    // Unlike GetSystemInfo, this reports the machine's own architecture even to a 32-bit process
    // on 64-bit x64 Windows.
    SYSTEM_INFO native;
    GetNativeSystemInfo(&native);
    if (version.dwMajorVersion > 5) {
        std::wstring size = native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? L", 64-bit" : L", 32-bit";
        // Checks that the text ends with the size. In a text of 70 characters, the 8 of ", 64-bit"
        // must be found at 62.
        EXPECT_EQ(text.size() - size.size(), text.rfind(size)) << text;
    }
}

} // namespace
