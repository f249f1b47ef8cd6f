/*
 * Gathers the facts that Windows reports about itself and composes a readable description from
 * them. readOSVersionFacts does all the querying: version record, native architecture, product
 * type and the R2 metric. describeOperatingSystem then works from that record alone, choosing the
 * release by major and minor version, the edition by product type or suite mask, and appending
 * service pack, build and word size. Functions that some Windows versions lack are looked up by
 * name at run time, with a fallback or a zero value when they are absent.
 */
#include "kivo/win32/OSDescription.h"

#include "kivo/CException.h"
#include "kivo/CStringFormat.h"
#include "kivo/win32/ProcedureAddress.h"

#include <cwchar>

namespace kivo {
namespace win32 {

namespace {

typedef LONG(WINAPI* RtlGetVersionFunction)(OSVERSIONINFOEXW*);
typedef BOOL(WINAPI* GetProductInfoFunction)(DWORD, DWORD, DWORD, DWORD, DWORD*);
typedef void(WINAPI* GetNativeSystemInfoFunction)(SYSTEM_INFO*);

// GetModuleHandleA neither loads the module nor adds a reference to it, so this suits only modules
// that stay loaded, such as ntdll and kernel32. A module that is not loaded gives a null function.
template <class F> F functionOf(const char* module, const char* name) {
    return procedureOf<F>(GetModuleHandleA(module), name);
}

// Sizes of the extended and of the plain version record.
const DWORD kRecordSizes[] = {sizeof(OSVERSIONINFOEXW), sizeof(OSVERSIONINFOW)};

// Tried before GetVersionExW because, from Windows 8.1 on, that function's answer depends on the
// versions the executable's manifest declares, while RtlGetVersion reports the running one.
bool readWithRtlGetVersion(OSVERSIONINFOEXW& version) {
    RtlGetVersionFunction rtlGetVersion = functionOf<RtlGetVersionFunction>("ntdll.dll", "RtlGetVersion");
    if (!rtlGetVersion)
        return false;
    for (DWORD size : kRecordSizes) {
        // Cleared for each attempt, so nothing from a refused one remains. When only the plain
        // size is accepted, the fields behind szCSDVersion, such as wSuiteMask and wProductType,
        // stay 0.
        ZeroMemory(&version, sizeof(version));
        version.dwOSVersionInfoSize = size;
        // The result is an NTSTATUS, where 0 means success, unlike the BOOL of GetVersionExW.
        if (rtlGetVersion(&version) == 0)
            return true;
    }
    return false;
}

bool readWithGetVersionEx(OSVERSIONINFOEXW& version) {
    for (DWORD size : kRecordSizes) {
        ZeroMemory(&version, sizeof(version));
        version.dwOSVersionInfoSize = size;
        if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)))
            return true;
    }
    return false;
}

// Product types without a case, 0 among them, give an empty text, so the description then names
// the release without an edition.
const wchar_t* editionOf(DWORD productType) {
    switch (productType) {
    case 1: return L"Ultimate Edition";
    case 2: return L"Home Basic Edition";
    case 3: return L"Home Premium Edition";
    case 4: return L"Enterprise Edition";
    case 6: return L"Business Edition";
    case 7: return L"Standard Edition";
    case 8: return L"Datacenter Edition";
    case 9: return L"Small Business Server";
    case 10: return L"Enterprise Edition";
    case 11: return L"Starter Edition";
    case 12: return L"Datacenter Edition (core installation)";
    case 13: return L"Standard Edition (core installation)";
    case 14: return L"Enterprise Edition (core installation)";
    case 15: return L"Enterprise Edition for Itanium-based Systems";
    case 17: return L"Web Server Edition";
    case 18: return L"Cluster Server Edition";
    case 25: return L"Small Business Server Premium Edition";
    case 47: return L"Starter N Edition";
    case 48: return L"Professional";
    case 49: return L"Professional N Edition";
    case 66: return L"Starter E Edition";
    case 67: return L"Home Basic E Edition";
    case 68: return L"Premium E Edition";
    case 69: return L"Professional E Edition";
    case 70: return L"Enterprise E Edition";
    case 71: return L"Ultimate E Edition";
    default: return L"";
    }
}

// Names the releases of major version 6. Each name ends in a space because the caller appends the
// edition directly.
const wchar_t* windows6ReleaseOf(DWORD minor, bool workstation) {
    switch (minor) {
    case 0: return workstation ? L"Windows Vista " : L"Windows Server 2008 ";
    case 1: return workstation ? L"Windows 7 " : L"Windows Server 2008 R2 ";
    case 2: return workstation ? L"Windows 8 " : L"Windows Server 2012 ";
    case 3: return workstation ? L"Windows 8.1 " : L"Windows Server 2012 R2 ";
    case 4: return workstation ? L"Windows 10 " : L"Windows 10 Server ";
    default: return L"";
    }
}

// Windows Server 2003 and its relatives, XP x64 included.
String windows52Of(const OSVersionFacts& facts, bool workstation) {
    const WORD suite = facts.version.wSuiteMask;
    const WORD architecture = facts.architecture;
    String text;
    // The order decides when several facts hold: R2 wins over the suite bits, and these win over
    // the x64 workstation test.
    if (facts.serverR2)
        text = String(L"Windows Server 2003 R2, ");
    else if (suite & 0x2000)
        text = String(L"Windows Storage Server 2003");
    else if (suite & 0x8000)
        text = String(L"Windows Home Server");
    else if (workstation && architecture == PROCESSOR_ARCHITECTURE_AMD64)
        text = String(L"Windows XP Professional x64 Edition");
    else
        text = String(L"Windows Server 2003, ");
    // The workstation name is already complete; the editions below are for servers.
    if (workstation)
        return text;
    if (architecture == PROCESSOR_ARCHITECTURE_IA64) {
        if (suite & 0x80)
            text += L"Datacenter Edition for Itanium-based Systems";
        else if (suite & 2)
            text += L"Enterprise Edition for Itanium-based Systems";
    } else if (architecture == PROCESSOR_ARCHITECTURE_AMD64) {
        // The 0x80 bit is tested before the 2 bit, so a mask of 0x82 gives "Datacenter x64
        // Edition", not the Enterprise one.
        if (suite & 0x80)
            text += L"Datacenter x64 Edition";
        else if (suite & 2)
            text += L"Enterprise x64 Edition";
        else
            text += L"Standard x64 Edition";
    } else {
        if (suite & 0x4000)
            text += L"Compute Cluster Edition";
        else if (suite & 0x80)
            text += L"Datacenter Edition";
        else if (suite & 2)
            text += L"Enterprise Edition";
        else if (suite & 0x400)
            text += L"Web Edition";
        else
            text += L"Standard Edition";
    }
    return text;
}

} // namespace

OSVersionFacts readOSVersionFacts() {
    OSVersionFacts facts;
    // Leaves productType at 0 for systems where the query below is skipped or fails.
    ZeroMemory(&facts, sizeof(facts));
    if (!readWithRtlGetVersion(facts.version) && !readWithGetVersionEx(facts.version))
        throw CException(String(L"Failed to get the version of of the operating system"), String(nullptr));

    SYSTEM_INFO info;
    ZeroMemory(&info, sizeof(info));
    GetNativeSystemInfoFunction nativeInfo =
        functionOf<GetNativeSystemInfoFunction>("kernel32.dll", "GetNativeSystemInfo");
    // In a 32-bit process on 64-bit Windows, GetSystemInfo reports the emulated x86 processor;
    // only the native call tells the real architecture, on which the ", 64-bit" ending depends.
    if (nativeInfo)
        nativeInfo(&info);
    else
        GetSystemInfo(&info);
    facts.architecture = info.wProcessorArchitecture;

    const DWORD major = facts.version.dwMajorVersion;
    if (major == 6 || major == 10) {
        GetProductInfoFunction productInfo = functionOf<GetProductInfoFunction>("kernel32.dll", "GetProductInfo");
        DWORD type = 0;
        if (productInfo && productInfo(major, facts.version.dwMinorVersion, 0, 0, &type))
            facts.productType = type;
    }
    facts.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    return facts;
}

COSVersionInfo describeOperatingSystem(const OSVersionFacts& facts) {
    const OSVERSIONINFOEXW& version = facts.version;
    const DWORD major = version.dwMajorVersion;
    const DWORD minor = version.dwMinorVersion;
    // Both conditions must hold: a Windows 98 record, with platform 1 and major version 4, throws.
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT && major <= 4)
        throw CException(String(L"Unsupported OS"), String(nullptr));

    // Domain controllers and servers have other product type values, so both count as servers
    // here.
    const bool workstation = version.wProductType == VER_NT_WORKSTATION;
    String text(L"Microsoft ");
    if (major == 6 || major == 10) {
        text += major == 10 ? (workstation ? L"Windows 10 " : L"Windows 10 Server ")
                            : windows6ReleaseOf(minor, workstation);
        text += editionOf(facts.productType);
    } else if (major == 5 && minor == 2) {
        text += windows52Of(facts, workstation);
    } else if (major == 5 && minor == 1) {
        text += L"Windows XP ";
        text += (version.wSuiteMask & 0x200) ? L"Home Edition" : L"Professional";
    } else if (major == 5 && minor == 0) {
        text += L"Windows 2000 ";
        if (workstation)
            text += L"Professional";
        else if (version.wSuiteMask & 0x80)
            text += L"Datacenter Server";
        else if (version.wSuiteMask & 2)
            text += L"Advanced Server";
        else
            text += L"Server";
    }

    // For version 6.1, build 7601, a workstation of product type 48 on AMD64 with a service pack,
    // the text grows from "Microsoft Windows 7 Professional" to "Microsoft Windows 7 Professional
    // Service Pack 1 (build 7601), 64-bit". The length is capped at 128, the size of szCSDVersion,
    // so an unterminated field is not read past its end.
    if (version.szCSDVersion[0] != 0)
        text = CStringFormat(String(L"%s %s")).doString(text).doString(String::fromWChar(version.szCSDVersion, static_cast<int>(wcsnlen(version.szCSDVersion, 128)))).toString();
    CStringFormat build(String(L" (build %d)"));
    build.doInt(version.dwBuildNumber, true);
    text += build.toString();
    // Version 5.2 gets no word size here, as its x64 names carry it already. Architectures other
    // than these two, such as ARM64, add nothing.
    if (major > 5) {
        if (facts.architecture == PROCESSOR_ARCHITECTURE_AMD64)
            text += L", 64-bit";
        else if (facts.architecture == PROCESSOR_ARCHITECTURE_INTEL)
            text += L", 32-bit";
    }
    return COSVersionInfo(text, static_cast<int32_t>(major), static_cast<int32_t>(minor), 0,
                          static_cast<int32_t>(version.dwBuildNumber));
}

} // namespace win32
} // namespace kivo
