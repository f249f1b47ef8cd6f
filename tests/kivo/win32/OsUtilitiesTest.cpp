#include "kivo/win32/OsUtilities.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace kivo::win32;

namespace {

OSVERSIONINFOW runningVersion() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    GetVersionExW(&info);
    return info;
}

const uint32_t kNone = 0xFFFFFFFFu;

} // namespace

TEST(OsUtilitiesTest, VersionAtLeastAgreesWithTheRunningVersion) {
    OSVERSIONINFOW info = runningVersion();
    ASSERT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    uint32_t major = info.dwMajorVersion;
    uint32_t minor = info.dwMinorVersion;
    struct Case {
        uint32_t major, minor;
        bool expected;
    };
    const Case cases[] = {
        {major, minor, true},     {major, minor + 1, false}, {major + 1, 0, false},
        {major - 1, 99, true},    {major, 0, true},          {5, 0, major >= 5},
        {6, 0, major >= 6},       {kNone, 0, false},         {major, kNone, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWindowsVersionAtLeast(c.major, c.minor, kNone, kNone), c.expected)
            << c.major << "." << c.minor;
        // The other family's pair is never read on NT.
        EXPECT_EQ(isWindowsVersionAtLeast(c.major, c.minor, 0, 0), c.expected)
            << c.major << "." << c.minor;
    }
}

TEST(OsUtilitiesTest, VersionIsExactMajorWithAtLeastTheMinor) {
    OSVERSIONINFOW info = runningVersion();
    uint32_t major = info.dwMajorVersion;
    uint32_t minor = info.dwMinorVersion;
    struct Case {
        uint32_t major, minor;
        bool expected;
    };
    const Case cases[] = {
        {major, minor, true},       {major, 0, true},     {major, minor + 1, false},
        {major - 1, 0, false},      {major + 1, 0, false}, {kNone, minor, false},
        {major, kNone, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWindowsVersion(c.major, c.minor), c.expected) << c.major << "." << c.minor;
}

TEST(OsUtilitiesTest, IsWindowsNTAgreesWithThePlatformId) {
    EXPECT_EQ(isWindowsNT(), runningVersion().dwPlatformId == VER_PLATFORM_WIN32_NT);
}

TEST(OsUtilitiesTest, CharToWideConvertsAnAsciiByte) {
    EXPECT_EQ(charToWide('A'), L'A');
    EXPECT_EQ(charToWide('~'), L'~');
}
