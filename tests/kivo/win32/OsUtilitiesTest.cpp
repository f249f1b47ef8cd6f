/*
 * Tests small Windows helpers against the system calls that answer the same question: version
 * checks against GetVersionExW, thread slot reads against TlsGetValue. The version cases are
 * derived from the running version, so their expected answers follow the system they run on. The
 * thread slot test fills slots on its own thread, then has a second thread read the same indexes
 * and report through SlotsOfOtherThread.
 */
#include "kivo/win32/OsUtilities.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

using namespace kivo::win32;

namespace {

OSVERSIONINFOW runningVersion() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    GetVersionExW(&info);
    return info;
}

// The largest 32-bit value, above any real version number, so a check that asks for it must fail.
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
    // On 6.1, for example, 6.1 is met while 6.2 and 7.0 are not. 5.99 is met, since a lower major
    // settles the matter whatever the minor.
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
    // Unlike in the at-least check, an older major does not pass: on 6.1, 6.0 holds but 5.0 does
    // not.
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

namespace {

struct SlotsOfOtherThread {
    const std::vector<DWORD>* slots;
    bool allNull;
};

DWORD WINAPI readSlotsOnOtherThread(void* argument) {
    SlotsOfOtherThread& other = *static_cast<SlotsOfOtherThread*>(argument);
    other.allNull = true;
    for (DWORD slot : *other.slots)
        other.allNull = other.allNull && getThreadSlotValue(slot) == nullptr;
    return 0;
}

} // namespace

// The inline read of the thread block's slots against TlsGetValue, for slots
// in the block and beyond it, on this thread and on another; neither read
// may change the thread's last error.
TEST(OsUtilitiesTest, ThreadSlotValuesAreTlsGetValuesAndKeepTheLastError) {
    // The thread block itself has 64 slots, indexes 0 to 63, so 80 allocations must run past it;
    // the asserts below confirm that both kinds are present.
    std::vector<DWORD> slots;
    for (int i = 0; i < 80; ++i) {
        DWORD slot = TlsAlloc();
        ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
        slots.push_back(slot);
    }
    ASSERT_LT(slots.front(), 64u);
    ASSERT_GE(slots.back(), 64u);
    int values[80] = {};
    for (size_t i = 0; i < slots.size(); ++i)
        setThreadSlotValue(slots[i], &values[i]);

    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(slots[i]);
        // TlsGetValue clears the last error when it succeeds, so a nonzero error is set first and
        // checked before TlsGetValue itself is called.
        SetLastError(ERROR_ACCESS_DENIED);
        EXPECT_EQ(getThreadSlotValue(slots[i]), &values[i]);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(getThreadSlotValue(slots[i]), TlsGetValue(slots[i]));
    }

    SlotsOfOtherThread other{&slots, false};
    HANDLE thread = CreateThread(nullptr, 0, &readSlotsOnOtherThread, &other, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The thread writes to other, which lives on this stack, so its result may be read only after
    // the wait.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_TRUE(other.allNull);

    for (DWORD slot : slots)
        TlsFree(slot);
}
