// The test programs' crash filter: a faulting test program reports the fault
// and ends at once with a failing exit code.
#include "CrashFilter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// A scoped Windows handle.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle() { reset(); }
    // Two copies would close the same handle twice, so copying is ruled out.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }
    // Closes the old handle first, since the caller is about to write a new one over it.
    HANDLE* out() { reset(); return &m_handle; }
    void reset() {
        // Windows calls report failure as either null or INVALID_HANDLE_VALUE; neither is a handle
        // to close.
        if (m_handle && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle;
};

// When ended is false, the child either never started or had to be terminated, and exitCode
// doesn't come from its own exit.
struct ChildResult {
    bool ended;
    DWORD exitCode;
    std::string output;
};

// Runs this program again with the crash argument, its standard error into a
// pipe, and waits at most waitMilliseconds for it to end.
ChildResult runCrashingChild(DWORD waitMilliseconds) {
    ChildResult result{false, 0, std::string()};
    char program[MAX_PATH];
    EXPECT_NE(0u, GetModuleFileNameA(nullptr, program, MAX_PATH));
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd;
    // The pipe is read only after the child has ended, so the output should fit its buffer,
    // requested as 1 << 16 = 65536 bytes.
    EXPECT_TRUE(CreatePipe(readEnd.out(), writeEnd.out(), &inheritable, 1 << 16));
    // Both ends were created inheritable, but the child needs only the write end.
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    std::string commandLine = std::string("\"") + program + "\" " + kivo::test::kCrashOnPurposeArgument;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
        return result;
    }
    Handle processHandle(process.hProcess), threadHandle(process.hThread);
    // The parent's write end must go before the read loop. While it is open the pipe never breaks,
    // and the last ReadFile would block forever.
    writeEnd.reset();
    result.ended = WaitForSingleObject(processHandle.get(), waitMilliseconds) == WAIT_OBJECT_0;
    if (!result.ended) {
        TerminateProcess(processHandle.get(), 1);
        // TerminateProcess only starts the termination; the exit code is final after this wait.
        WaitForSingleObject(processHandle.get(), INFINITE);
    }
    GetExitCodeProcess(processHandle.get(), &result.exitCode);
    char buffer[4096];
    DWORD read = 0;
    // Once the child is gone and the data is drained, ReadFile fails with a broken pipe, which
    // ends the loop.
    while (ReadFile(readEnd.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        result.output.append(buffer, read);
    return result;
}

} // namespace

TEST(CrashFilterTest, FaultingProgramReportsTheFaultAndExitsWithAFailure) {
    ChildResult child = runCrashingChild(5000);
    EXPECT_TRUE(child.ended) << "the faulting program was still running after 5 s";
    EXPECT_NE(0u, child.exitCode);
    // 0xC0000005 is the Windows code for an access violation.
    EXPECT_NE(std::string::npos, child.output.find("0xC0000005")) << child.output;
    EXPECT_NE(std::string::npos, child.output.find(".exe")) << child.output;
}
