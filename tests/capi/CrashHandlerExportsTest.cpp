// The crash report as a host gets it: a child run of this program installs
// the report filter through the export and then writes to address 0x10; the
// test reads the report the child left behind.
#include "capi/HostTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

const wchar_t* const kReportPathVariable = L"KIVO_CRASH_REPORT_PATH";
const wchar_t* const kChildTest = L"CrashHandlerExportsChild.DISABLED_InstallsTheReportFilterAndFaults";
const wchar_t* const kHeader1 = L"kivo host test";
const wchar_t* const kHeader2 = L"v1.2 \u00fcber";
const char* const kHeaderLine = "kivo host test v1.2 \xc3\xbc" "ber\n";
const char* const kFirstCallSuffix = ".first";
// The child's exit code when the library's filter answered anything but
// EXCEPTION_CONTINUE_SEARCH.
const DWORD kFilterDidNotContinueSearch = 3;

LPTOP_LEVEL_EXCEPTION_FILTER g_libraryFilter = nullptr;

// The library's filter answers EXCEPTION_CONTINUE_SEARCH, and Wine then
// starts the debugger that the AeDebug registry key names (winedbg unless the
// prefix says otherwise; Wine ignores SetErrorMode here), where the child
// could wait until ctest's time-out. So the child's own filter sits on top:
// it runs the library's filter, which the export installed and
// SetUnhandledExceptionFilter handed back, on the faulting thread with the
// fault's own exception pointers, and then ends the process with the
// exception code. The system's handling after the filter is never reached,
// whatever the prefix's debugger settings.
LONG WINAPI runLibraryFilterThenExit(EXCEPTION_POINTERS* pointers) {
    LONG answer = g_libraryFilter ? g_libraryFilter(pointers) : EXCEPTION_EXECUTE_HANDLER;
    TerminateProcess(GetCurrentProcess(), answer == EXCEPTION_CONTINUE_SEARCH
                                              ? pointers->ExceptionRecord->ExceptionCode
                                              : kFilterDidNotContinueSearch);
    return EXCEPTION_EXECUTE_HANDLER;
}

std::wstring environmentValue(const wchar_t* name) {
    wchar_t value[MAX_PATH * 2];
    DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(value, length) : std::wstring();
}

std::wstring wide(const char* ascii) {
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

std::string readBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A new folder in the temporary folder, removed with its files.
class TempFolder {
public:
    TempFolder() {
        wchar_t temp[MAX_PATH];
        wchar_t unique[MAX_PATH];
        if (GetTempPathW(MAX_PATH, temp) && GetTempFileNameW(temp, L"kvc", 0, unique) && DeleteFileW(unique) &&
            CreateDirectoryW(unique, nullptr))
            m_path = unique;
    }
    ~TempFolder() {
        if (m_path.empty())
            return;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((m_path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW((m_path + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(m_path.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
};

struct ChildRun {
    bool ended;
    DWORD exitCode;
};

// Runs the child test of this program with the report path and waits for it.
ChildRun runFaultingChild(const std::wstring& reportPath) {
    ChildRun run{false, 0};
    wchar_t self[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) {
        ADD_FAILURE() << "GetModuleFileName failed: " << GetLastError();
        return run;
    }
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + kChildTest;
    SetEnvironmentVariableW(kReportPathVariable, reportPath.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    BOOL started =
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(kReportPathVariable, nullptr);
    if (!started) {
        ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
        return run;
    }
    run.ended = WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0;
    if (!run.ended) {
        TerminateProcess(child.hProcess, 1);
        WaitForSingleObject(child.hProcess, INFINITE);
    }
    GetExitCodeProcess(child.hProcess, &run.exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return run;
}

// The filter installed now, put back at once.
LPTOP_LEVEL_EXCEPTION_FILTER currentFilter() {
    LPTOP_LEVEL_EXCEPTION_FILTER filter = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(filter);
    return filter;
}

unsigned long hexValue(const std::string& digits) {
    return std::stoul(digits, nullptr, 16);
}

// One line of the module list.
struct ModuleLine {
    std::string name;
    unsigned long begin;
    unsigned long end;
};

// The in-process tests put the test program's own filter back, so that a
// fault in a later test still ends this program at once.
class CrashHandlerExports : public ::testing::Test {
protected:
    void SetUp() override { m_testFilter = currentFilter(); }
    void TearDown() override { SetUnhandledExceptionFilter(m_testFilter); }

    LPTOP_LEVEL_EXCEPTION_FILTER m_testFilter = nullptr;
};

} // namespace

// Runs only in the child. The first call's texts are replaced by the second's.
TEST(CrashHandlerExportsChild, DISABLED_InstallsTheReportFilterAndFaults) {
    std::wstring reportPath = environmentValue(kReportPathVariable);
    ASSERT_FALSE(reportPath.empty());
    KIVO_initializeCrashhandler((reportPath + wide(kFirstCallSuffix)).c_str(), L"first", L"call");
    ASSERT_NE(nullptr, KIVO_initializeCrashhandler(reportPath.c_str(), kHeader1, kHeader2));
    g_libraryFilter = SetUnhandledExceptionFilter(&runLibraryFilterThenExit);
    *reinterpret_cast<volatile int*>(0x10) = 1;
}

TEST_F(CrashHandlerExports, FaultWritesTheReportOfTheExceptionContextModulesAndStack) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::wstring reportPath = folder.path() + L"\\crash \u00e9.txt";
    ChildRun child = runFaultingChild(reportPath);
    ASSERT_TRUE(child.ended) << "the faulting child was still running after 60 s";
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), child.exitCode)
        << "the library's filter answered EXCEPTION_CONTINUE_SEARCH";
    EXPECT_FALSE(exists(reportPath + wide(kFirstCallSuffix))) << "the second call replaced the first call's path";

    std::string file = readBytes(reportPath);
    ASSERT_FALSE(file.empty()) << "no report";
    // Text mode: every line ends with CR LF.
    std::string report;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            continue;
        ASSERT_TRUE(file[i] != '\n' || (i > 0 && file[i - 1] == '\r')) << "a bare line feed at byte " << i;
        report += file[i];
    }

    // The headers, the exception and where it happened.
    std::smatch head;
    ASSERT_EQ(0, report.compare(0, std::char_traits<char>::length(kHeaderLine), kHeaderLine)) << report.substr(0, 300);
    const std::string rest = report.substr(std::char_traits<char>::length(kHeaderLine));
    ASSERT_TRUE(std::regex_search(rest, head,
                                  std::regex("^\n\nFatal Exception at 0x([0-9a-f]{8}) \\((.*), base address: "
                                             "0x([0-9a-f]{8})\\):\n\n")))
        << rest.substr(0, 300);
    const unsigned long faultAddress = hexValue(head[1]);
    const std::string faultModule = head[2];
    const unsigned long faultBase = hexValue(head[3]);
    EXPECT_EQ("kivo_host_tests.exe", faultModule);
    const std::string exceptionPart =
        "The thread tried to read from or write to a virtual address for which it does not have the appropriate "
        "access.\n\nAdditional Information:\nAttempted to write at 0x00000010\n\n"
        "The exception is continuable.\n\nContext:\n\nDebug Registers:\n";
    EXPECT_EQ(exceptionPart, rest.substr(head.length(), exceptionPart.size()));

    // The processor context: six sections in order, the instruction pointer at the fault.
    const char* const sections[] = {"\nDebug Registers:\n",  "\nFloating Point State:\n", "\nSegment registers:\n",
                                    "\nInteger registers:\n", "\nControl registers:\n",    "\nExtended registers:\n",
                                    "\nModule Addresses:\n",  "\nStack Dump:\n"};
    size_t at = 0;
    for (const char* section : sections) {
        size_t found = report.find(section, at);
        EXPECT_NE(std::string::npos, found) << section;
        if (found != std::string::npos)
            at = found;
    }
    char eipLine[40];
    std::snprintf(eipLine, sizeof(eipLine), "\nEIP:    0x%08lx\n", faultAddress);
    EXPECT_NE(std::string::npos, report.find(eipLine)) << eipLine;

    // The module list: every module with its range; the faulting one holds the address.
    const size_t listBegin = report.find("\nModule Addresses:\n");
    const size_t listEnd = report.find("\n\nStack Dump:\n");
    ASSERT_NE(std::string::npos, listBegin);
    ASSERT_NE(std::string::npos, listEnd);
    std::vector<ModuleLine> modules;
    std::istringstream list(report.substr(listBegin + 19, listEnd + 1 - (listBegin + 19)));
    const std::regex moduleLine("( *)(\\S.*) : ([0-9a-f]{8})-([0-9a-f]{8})");
    for (std::string line; std::getline(list, line);) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, moduleLine)) << line;
        EXPECT_GE(line.find(" : "), 12u) << "names are right-aligned in 12 characters: " << line;
        modules.push_back(ModuleLine{parts[2], hexValue(parts[3]), hexValue(parts[4])});
    }
    bool faultingModuleListed = false;
    bool libraryListed = false;
    for (const ModuleLine& module : modules) {
        EXPECT_LT(module.begin, module.end) << module.name;
        if (module.name == faultModule) {
            faultingModuleListed = true;
            EXPECT_EQ(faultBase, module.begin);
            EXPECT_TRUE(faultAddress >= module.begin && faultAddress < module.end);
        }
        libraryListed = libraryListed || module.name == "kivo.dll";
    }
    EXPECT_TRUE(faultingModuleListed);
    EXPECT_TRUE(libraryListed);

    // The raw stack: the walk starts at the fault, and the frames' bytes
    // follow in lines of 16, all from the faulting thread's stack (above its
    // stack pointer, within the few MiB a thread's stack reserves) even where
    // optimised code keeps no frame pointer in EBP.
    std::smatch espLine;
    ASSERT_TRUE(std::regex_search(report, espLine, std::regex("\nESP:    0x([0-9a-f]{8})\n")));
    const unsigned long stackPointer = hexValue(espLine[1]);
    char firstFrame[64];
    std::snprintf(firstFrame, sizeof(firstFrame), "\n\nStack Dump:\nCurrent Address: %08lx\n", faultAddress);
    EXPECT_EQ(listEnd, report.find(firstFrame)) << report.substr(listEnd, 200);
    std::istringstream stack(report.substr(listEnd + 13));
    const std::regex frameLine("Current Address: [0-9a-f]{8}");
    const std::regex bytesLine("[0-9a-f]{8}: ([0-9a-f]{2} ){1,16}");
    int frames = 0;
    int byteLines = 0;
    std::string firstOutside;
    for (std::string line; std::getline(stack, line);) {
        if (std::regex_match(line, frameLine))
            ++frames;
        else if (std::regex_match(line, bytesLine)) {
            ++byteLines;
            const unsigned long address = hexValue(line.substr(0, 8));
            if ((address < stackPointer || address - stackPointer >= 0x400000) && firstOutside.empty())
                firstOutside = line;
        }
        else
            EXPECT_EQ("", line);
    }
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 32);
    EXPECT_GE(byteLines, 1);
    EXPECT_EQ("", firstOutside) << "stack bytes from outside the stack";
}

// A report file that cannot be written is skipped; the filter still answers
// EXCEPTION_CONTINUE_SEARCH instead of faulting itself.
TEST_F(CrashHandlerExports, UnwritableReportPathIsSkipped) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    {
        const std::wstring inMissingFolder = folder.path() + L"\\missing\\report.txt";
        ChildRun child = runFaultingChild(inMissingFolder);
        EXPECT_TRUE(child.ended);
        EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), child.exitCode);
        EXPECT_FALSE(exists(inMissingFolder));
    }
    {
        // Held open for writing without write sharing, as a second faulting
        // thread finds the first one's report.
        const std::wstring heldOpen = folder.path() + L"\\report.txt";
        HANDLE file = CreateFileW(heldOpen.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, "kept", 4, &written, nullptr);
        ChildRun child = runFaultingChild(heldOpen);
        CloseHandle(file);
        EXPECT_TRUE(child.ended);
        EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), child.exitCode);
        EXPECT_EQ("kept", readBytes(heldOpen));
    }
}

TEST_F(CrashHandlerExports, ReturnsTheFilterInstalledBeforeAndReplacesItsOwn) {
    TempFolder folder;
    const std::wstring path = folder.path() + L"\\report.txt";
    EXPECT_EQ(m_testFilter, KIVO_initializeCrashhandler(path.c_str(), L"a", L"b"));
    LPTOP_LEVEL_EXCEPTION_FILTER library = currentFilter();
    EXPECT_NE(m_testFilter, library);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(library, KIVO_initializeCrashhandler(path.c_str(), nullptr, nullptr));
    EXPECT_EQ(library, currentFilter());
    EXPECT_FALSE(exists(path)) << "installing writes nothing";
}

// A null report path is refused: nothing is installed and the last error says why.
TEST_F(CrashHandlerExports, NullReportPathInstallsNothing) {
    EXPECT_EQ(nullptr, KIVO_initializeCrashhandler(nullptr, L"a", L"b"));
    EXPECT_EQ(m_testFilter, currentFilter());
    LastError error;
    EXPECT_NE(std::wstring::npos, error.message.str().find(L"'KIVO_initializeCrashhandler'")) << error.message.str();
    EXPECT_NE(std::wstring::npos, error.message.str().find(L"reportPath")) << error.message.str();
}
