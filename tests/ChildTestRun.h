// Runs one test of this test program in a child process, for a test that may
// crash: the fault ends the child alone (the crash filter reports it there),
// and the parent reads the child's exit code and all it printed.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

namespace kivo {
namespace test {

struct ChildTestRun {
    bool started = false;
    // False when the child was still running after the wait and was ended.
    bool ended = false;
    DWORD exitCode = 1;
    std::string output;
};

// testName is a full GoogleTest name; a DISABLED_ test runs too.
inline ChildTestRun runChildTest(const std::string& testName, DWORD waitMilliseconds) {
    ChildTestRun run;
    char program[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, program, MAX_PATH))
        return run;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16))
        return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::string commandLine =
        std::string("\"") + program + "\" --gtest_also_run_disabled_tests --gtest_filter=" + testName;
    PROCESS_INFORMATION process{};
    run.started = CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &process) != FALSE;
    CloseHandle(writeEnd);
    if (!run.started) {
        CloseHandle(readEnd);
        return run;
    }
    // Read while the child runs, so that a full pipe never holds it up.
    std::thread reader([&run, readEnd] {
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            run.output.append(buffer, read);
    });
    run.ended = WaitForSingleObject(process.hProcess, waitMilliseconds) == WAIT_OBJECT_0;
    if (!run.ended) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    reader.join();
    CloseHandle(readEnd);
    return run;
}

} // namespace test
} // namespace kivo
