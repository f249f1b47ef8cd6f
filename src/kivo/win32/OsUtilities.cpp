/*
 * Wraps Windows calls for version tests, debugger output, file name comparison, sleeping and
 * thread slots. The version tests each read a fresh record through readVersion and answer false
 * when it fails. The one thing cached is the address of CompareStringOrdinal, which
 * equalsAsFileNames uses when the system has it.
 */
#include "kivo/win32/OsUtilities.h"

#include "kivo/win32/ProcedureAddress.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

bool readVersion(OSVERSIONINFOW& info) {
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);  // 276
    return GetVersionExW(&info) != FALSE;
}

typedef int(WINAPI* CompareStringOrdinalFunction)(LPCWCH, int, LPCWCH, int, BOOL);

// Bound once: systems before Vista lack it.
CompareStringOrdinalFunction compareStringOrdinal() {
    static const CompareStringOrdinalFunction function =
        procedureOf<CompareStringOrdinalFunction>(GetModuleHandleW(L"kernel32.dll"), "CompareStringOrdinal");
    return function;
}

// Works on a copy because CharUpperBuffW changes its buffer in place. It maps unit by unit, so the
// length stays the same.
std::vector<wchar_t> upperCased(const wchar_t* text, size_t length) {
    std::vector<wchar_t> units(text, text + length);
    if (!units.empty())
        CharUpperBuffW(units.data(), static_cast<DWORD>(units.size()));
    return units;
}

} // namespace

bool isWindowsVersionAtLeast(uint32_t ntMajor, uint32_t ntMinor,
                             uint32_t otherMajor, uint32_t otherMinor) {
    OSVERSIONINFOW info;
    if (!readVersion(info))
        return false;
    bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    uint32_t major = nt ? ntMajor : otherMajor;
    uint32_t minor = nt ? ntMinor : otherMinor;
    // Tested after the family is chosen, so a -1 in the other family's pair has no effect. Without
    // this test, minor -1 would still let a higher major version pass.
    if (major == 0xFFFFFFFFu || minor == 0xFFFFFFFFu)
        return false;
    return info.dwMajorVersion > major ||
           (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}

bool isWindowsVersion(uint32_t major, uint32_t minor) {
    OSVERSIONINFOW info;
    if (!readVersion(info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return false;
    if (major == 0xFFFFFFFFu || minor == 0xFFFFFFFFu)
        return false;
    // The major version must match: a request for 5.1 accepts 5.2 but not 6.0.
    return info.dwMajorVersion == major && info.dwMinorVersion >= minor;
}

bool isWindowsNT() {
    OSVERSIONINFOW info;
    return readVersion(info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void debugTrace(int32_t line, const wchar_t* file, const wchar_t* context) {
    wchar_t buffer[1024];
    if (!context || !*context)
        _snwprintf(buffer, 1024, L"kivo_trace: %ls (%d)\n", file, static_cast<int>(line));
    else
        _snwprintf(buffer, 1024, L"kivo_trace: %ls (%d) c=%ls\n", file, static_cast<int>(line), context);
    // _snwprintf writes no terminator when the text fills the buffer, so a long path or context is
    // cut at 1023 units here.
    buffer[1023] = 0;
    OutputDebugStringW(buffer);
}

wchar_t charToWide(char byte) {
    wchar_t unit = 0;
    int written = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &byte, 1, &unit, 1);
    return written < 1 ? 0 : unit;
}

void outputDebugText(const wchar_t* text) {
    OutputDebugStringW(text);
}

bool equalsAsFileNames(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    if (aLength != bLength)
        return false;
    // Two empty runs are equal without their pointers being read.
    if (aLength == 0)
        return true;
    if (CompareStringOrdinalFunction compare = compareStringOrdinal())
        return compare(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) == CSTR_EQUAL;
    return upperCased(a, aLength) == upperCased(b, bLength);
}

void sleepMilliseconds(uint32_t milliseconds) {
    Sleep(milliseconds);
}

uint32_t allocateThreadSlot() {
    DWORD slot = TlsAlloc();
    // Callers have to compare with kNoThreadSlot before using the slot.
    return slot == TLS_OUT_OF_INDEXES ? kNoThreadSlot : static_cast<uint32_t>(slot);
}

void* getExpansionThreadSlotValue(uint32_t slot) {
    // TlsGetValue clears the last error, which belongs to the host's thread.
    DWORD lastError = GetLastError();
    void* value = TlsGetValue(slot);
    SetLastError(lastError);
    return value;
}

void setThreadSlotValue(uint32_t slot, void* value) {
    TlsSetValue(slot, value);
}

void breakIfDebuggerPresent() {
    // Without a debugger, the breakpoint exception would go unhandled and end the process.
    if (IsDebuggerPresent())
        DebugBreak();
}

} // namespace win32
} // namespace kivo
