#include "kivo/win32/OsUtilities.h"

#include <windows.h>

#include <cwchar>

namespace kivo {
namespace win32 {

namespace {

bool readVersion(OSVERSIONINFOW& info) {
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);  // 276
    return GetVersionExW(&info) != FALSE;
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

void sleepMilliseconds(uint32_t milliseconds) {
    Sleep(milliseconds);
}

void breakIfDebuggerPresent() {
    if (IsDebuggerPresent())
        DebugBreak();
}

} // namespace win32
} // namespace kivo
