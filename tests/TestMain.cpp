// The test programs' entry point. GoogleTest's thread-local values on Windows
// start a watcher thread for every thread that uses them, and Wine 8
// sometimes crashes in process exit while such a watcher still waits (a
// SIGSEGV after every test has passed). The tests therefore run on a thread
// of their own: when it ends its watcher ends too, and the process exits
// with no other thread left. A crash ends the program at once with a report
// (CrashFilter.h).
#include "CrashFilter.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstring>
#include <thread>

namespace {

int otherThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId())
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

} // namespace

int main(int argc, char** argv) {
    kivo::test::installCrashFilter();
    if (argc > 1 && std::strcmp(argv[1], kivo::test::kCrashOnPurposeArgument) == 0)
        *reinterpret_cast<volatile int*>(0x10) = 1;
    int result = 1;
    std::thread runner([&] {
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    });
    runner.join();
    // Give the watcher threads a moment to see the runner end.
    for (int i = 0; i < 200 && otherThreadCount() > 0; ++i)
        Sleep(5);
    return result;
}
