// The diagnostic exports as a host sees them: a text-file log registered for
// the host's component receives the blocks, read back from the file line by
// line with exact texts and spacing.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

// The expected lines spell this name out as "diag: ", so the two have to change together.
const wchar_t* const kComponent = L"diag";
// As the minimum level this value lets [WARNING] lines through and holds [INFO] lines back.
const int kWarning = 2;

// The first call measures and the second converts. The length is passed explicitly, so no
// terminator is counted, and empty text gives size 0 and an empty result.
std::string utf8Of(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

// Whole megabytes, rounded down: 1,572,864 bytes give "1".
std::string megabytes(uint64_t bytes) {
    return std::to_string(bytes / (1024 * 1024));
}

// The main executable's URI with its file name replaced.
std::string besideExecutable(const std::string& name) {
    // Keeps everything up to and including the last slash, so a URI ending in
    // "/bin/kivo_host_tests.exe" becomes one ending in "/bin/kivo.dll" for the name "kivo.dll".
    std::string executable = utf8Of(takeText(KIVO_ISYSTEM_getMainExecutableFile()));
    return executable.substr(0, executable.rfind('/') + 1) + name;
}

std::string workingFolderUri() {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    std::string uri = utf8Of(takeText(KIVO_NativePathToUri(current)));
    // The log shows the folder with a slash at its end, so one is added unless the URI already has
    // it.
    return uri.back() == '/' ? uri : uri + "/";
}

// Gives each test its own log file in its own scratch folder. A test calls an export for the
// component, which writes through the registered log, and then compares what lines() reads back.
// Because the file starts out empty, a test can compare its whole content.
class DiagnosticInfoExports : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is created from a URI, so the native path is converted first.
        std::wstring uri = takeText(KIVO_NativePathToUri(folder.file(L"diag.log").c_str()));
        m_log = KIVO_createTextFileLog(uri.c_str(), nullptr, L".", 0, 1);
        ASSERT_NE(nullptr, m_log) << LastError().message.str();
        // Without this registration the blocks written for the component would not reach the file.
        registerFor(kComponent);
    }
    // Undoes SetUp in reverse: the log leaves each component, then the test's own reference goes,
    // then the cleanup. The folder is a member and is destroyed only after this has run.
    void TearDown() override {
        for (const std::wstring& component : m_components)
            KIVO_ILOGMANAGER_removeLog(component.c_str(), m_log);
        KIVO_IBase_Release(m_log);
        // Closes the file before the folder goes.
        KIVO_CleanupGlobalInstances();
    }

    // Remembers the component so that TearDown can take the log out again. A failed assertion
    // returns before the name is stored, so only successful registrations are undone.
    void registerFor(const std::wstring& component) {
        ASSERT_EQ(1, KIVO_ILOGMANAGER_addLog(component.c_str(), m_log));
        m_components.push_back(component);
    }

    // The lines written so far, without their "hh:mm:ss " stamps and "\r\n".
    std::vector<std::string> lines() {
        // Reads the file while the log is still open, so the exports' lines have to be in the file
        // by the time they return.
        std::vector<uint8_t> bytes = ScratchFolder::read(folder.file(L"diag.log"));
        std::string text(bytes.begin(), bytes.end());
        std::vector<std::string> result;
        static const std::regex stamped("\\d\\d:\\d\\d:\\d\\d (.*)");
        size_t start = 0;
        // Each round takes the text up to the next "\r\n" and goes on two bytes after it. For
        // "12:00:00 [INFO] diag: x\r\n" the end is found at 23, the line becomes "[INFO] diag: x"
        // and the next start is 25.
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::string line = text.substr(start, end - start);
            std::smatch match;
            // A line without a time stamp is kept and marked instead of dropped, so it shows up in
            // the comparison that fails.
            result.push_back(std::regex_match(line, match, stamped) ? std::string(match[1]) : "(no stamp) " + line);
        }
        // After the loop, start is just behind the last line end. It equals the size only if
        // nothing follows, which also holds for an empty file, where both are 0.
        EXPECT_EQ(text.size(), start) << "unended: " << text.substr(start);
        return result;
    }

    ScratchFolder folder;

private:
    KIVO_HANDLE m_log = nullptr;
    std::vector<std::wstring> m_components;
};

// The title stands between two rows of dashes of its own length: "System info" gets 11 on either
// side.
std::vector<std::string> header(const std::string& title) {
    std::string dashes(title.size(), '-');
    return {"[INFO] diag: " + dashes, "[INFO] diag: " + title, "[INFO] diag: " + dashes};
}

// The first list is taken by value, so the caller's list stays as it was.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Puts a backslash before each character that has a meaning in a regular expression, so that fixed
// text can stand among the patterns: "kivo.dll" becomes "kivo\.dll". Paths and brackets such as
// "[INFO]" would otherwise match the wrong text or nothing.
std::string quoted(const std::string& text) {
    return std::regex_replace(text, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&");
}

// The block's header, then each line matched against its pattern, a regular expression.
void expectBlock(const std::string& title, const std::vector<std::string>& patterns,
                 const std::vector<std::string>& lines) {
    // Three header lines plus one line for each pattern. The count is asserted first because the
    // code below indexes the lines by it.
    ASSERT_EQ(3 + patterns.size(), lines.size());
    EXPECT_EQ(header(title), std::vector<std::string>(lines.begin(), lines.begin() + 3));
    // regex_match has to cover the whole line, so extra text before or after the pattern fails
    // too.
    for (size_t i = 0; i < patterns.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[3 + i], std::regex(patterns[i])))
            << lines[3 + i] << "\n  against " << patterns[i];
}

} // namespace

TEST_F(DiagnosticInfoExports, TheMainExecutableWithoutVersionResourceGivesThreeMissingLinesAtWarning) {
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addMainExecutableInfos(kComponent));

    // The list is compared as a whole, so the order, the levels and the padding before each equals
    // sign all count.
    EXPECT_EQ(joined(header("Main executable info"),
                     {
                         "[INFO] diag: executable.name            = '" + besideExecutable("kivo_host_tests.exe") + "'",
                         "[WARNING] diag: executable.product.name    = MISSING!",
                         "[WARNING] diag: executable.product.version = MISSING!",
                         "[INFO] diag: executable.working-folder  = '" + workingFolderUri() + "'",
                         "[WARNING] diag: executable.version         = MISSING!",
                     }),
              lines());
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(DiagnosticInfoExports, TheSystemBlockShowsTheOperatingSystemAndMemoryInMegabytes) {
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addSystemInfo(kComponent));

    MEMORYSTATUSEX memory;
    // GlobalMemoryStatusEx fails unless the structure's size is filled in beforehand.
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    std::string os = utf8Of(takeText(KIVO_ISYSTEM_GetOSDescription()));
    // The totals do not change between the export's reading and this one, so they are compared
    // exactly. Available memory does change, so any number of megabytes will do.
    expectBlock("System info",
                          {
                              quoted("[INFO] diag: os.description = '" + os + "'"),
                              "\\[INFO\\] diag: memory\\.physical\\.available = '\\d+ MB'",
                              quoted("[INFO] diag: memory.physical.total     = '" +
                                     megabytes(memory.ullTotalPhys) + " MB'"),
                              "\\[INFO\\] diag: memory\\.virtual\\.available  = '\\d+ MB'",
                              quoted("[INFO] diag: memory.virtual.total      = '" +
                                     megabytes(memory.ullTotalVirtual) + " MB'"),
                          },
                   lines());
}

TEST_F(DiagnosticInfoExports, TheProcessorBlockShowsSixFigures) {
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addProcessorInfo(kComponent));

    // Most figures depend on the machine, so only their form is checked: digits, or exactly 12
    // characters for cpu.string. The processor count is known from another export and has to agree
    // with it.
    expectBlock("Processor info",
                          {
                              "\\[INFO\\] diag: cpu\\.brand-string       = '.*'",
                              "\\[INFO\\] diag: cpu\\.string             = '.{12}'",
                              "\\[INFO\\] diag: cpu\\.stepping-id        = '\\d+'",
                              "\\[INFO\\] diag: cpu\\.family             = '\\d+'",
                              "\\[INFO\\] diag: cpu\\.model              = '\\d+'",
                              quoted("[INFO] diag: cpu.logical-processors = '" +
                                     std::to_string(KIVO_ISYSTEM_GetProcessorCount()) + "'"),
                          },
                   lines());
}

TEST_F(DiagnosticInfoExports, TheDisplayBlockShowsTheCurrentModeOfEachDisplay) {
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addDisplayInfo(kComponent));

    // Wine's one display at the origin.
    HDC screen = GetDC(nullptr);
    // Colour depth and screen size come straight from Windows, so the block is checked against the
    // system and not against fixed numbers.
    std::string bits = std::to_string(GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    // Width before height, as in "1920x1080".
    std::string size = std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
    expectBlock("Display info",
                          {
                              "\\[INFO\\] diag: display\\.0\\.name          = '.+'",
                              quoted("[INFO] diag: display.0.dimension     = '" + size + "'"),
                              quoted("[INFO] diag: display.0.position      = '0x0'"),
                              quoted("[INFO] diag: display.0.bit-per-pixel = '" + bits + " bpp'"),
                              "\\[INFO\\] diag: display\\.0\\.dots-per-inch = '\\d+ dpi'",
                          },
                   lines());
}

TEST_F(DiagnosticInfoExports, TheProcessListShowsThisProcessAsATreeLine) {
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addProcessList(kComponent));

    std::vector<std::string> written = lines();
    // At least one process has to follow the header. The check also makes it valid to take the
    // first three lines below.
    ASSERT_GT(written.size(), 3u);
    EXPECT_EQ(header("Process list"), std::vector<std::string>(written.begin(), written.begin() + 3));
    char id[16];
    // Process ids are padded with zeros to eight digits: 312 is written as "00000312".
    std::snprintf(id, sizeof id, "%08lu", GetCurrentProcessId());
    // After the id and one space, the name is indented by pairs of spaces. The depth depends on
    // how the test was started, so any number of pairs is accepted.
    std::regex own("\\[INFO\\] diag: " + std::string(id) + " (  )*kivo_host_tests\\.exe");
    // A process that is just starting may have no name in the snapshot yet.
    std::regex treeLine("\\[INFO\\] diag: \\d{8} (  )*([^ ].*)?");
    int ownLines = 0;
    for (size_t i = 3; i < written.size(); ++i) {
        EXPECT_TRUE(std::regex_match(written[i], treeLine)) << written[i];
        ownLines += std::regex_match(written[i], own) ? 1 : 0;
    }
    // Exactly one, so this process may be neither missing nor listed twice in the tree.
    EXPECT_EQ(1, ownLines);
}

TEST_F(DiagnosticInfoExports, AllInfosWritesFiveBlocksInOrder) {
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addAllInfos(kComponent));

    std::vector<std::string> titles;
    // Matches a capitalised word followed by lower-case words and nothing else. Dashes, lines with
    // values and process lines, which begin with digits, do not fit, so only the titles are
    // collected.
    std::regex title("\\[INFO\\] diag: ([A-Z][a-z]+( [a-z]+)*)");
    for (const std::string& line : lines()) {
        std::smatch match;
        if (std::regex_match(line, match, title))
            titles.push_back(match[1]);
    }
    EXPECT_EQ((std::vector<std::string>{"Main executable info", "Display info", "System info", "Processor info",
                                        "Process list"}),
              titles);
}

TEST_F(DiagnosticInfoExports, AModuleWithoutVersionResourceIsDescribedWithEmptyQuotes) {
    // A text file is no executable at all, so it has no version resource, but it exists and is
    // therefore described and not reported as missing.
    std::wstring plain = folder.write(L"notes.txt", {'h', 'i'});
    struct Case {
        const char* what;
        // The URI and the path export have the same signature, so one table can drive both.
        KIVO_BOOL(KIVO_CALL* write)(const wchar_t*, const wchar_t*);
        std::wstring module;
        std::string uri;
    };
    const Case cases[] = {
        // Relative texts name a file beside the executable, whatever the working folder.
        {"relative URI", &KIVO_ILOGMANAGER_addModuleInfoUri, L"kivo.dll", besideExecutable("kivo.dll")},
        {"relative path", &KIVO_ILOGMANAGER_addModuleInfo, L"kivo.dll", besideExecutable("kivo.dll")},
        {"plain text file", &KIVO_ILOGMANAGER_addModuleInfo, plain,
         utf8Of(takeText(KIVO_NativePathToUri(plain.c_str())))},
    };
    std::vector<std::string> expected;
    // The blocks pile up in the one log, so the expected text grows along with them and is
    // compared once at the end.
    for (const Case& c : cases) {
        EXPECT_EQ(1, c.write(kComponent, c.module.c_str())) << c.what << ": " << LastError().message.str();
        expected = joined(expected, joined(header("Module info"),
                                           {
                                               "[INFO] diag: module.product.name    = ''",
                                               "[INFO] diag: module.product.version = ''",
                                               "[INFO] diag: module.name            = '" + c.uri + "'",
                                               "[INFO] diag: module.working-folder  = '" + workingFolderUri() + "'",
                                               "[INFO] diag: module.version         = ''",
                                           }));
    }
    EXPECT_EQ(expected, lines());
}

TEST_F(DiagnosticInfoExports, AModuleWithVersionResourceShowsItsProductAndFileVersion) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // The system's own kernel32.dll carries a version resource. Its texts differ between systems,
    // so the product fields only have to be non-empty and the file version has to be four numbers
    // with dots.
    std::wstring kernel = std::wstring(system) + L"\\kernel32.dll";
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addModuleInfo(kComponent, kernel.c_str()));

    expectBlock("Module info",
                          {
                              "\\[INFO\\] diag: module\\.product\\.name    = '.+'",
                              "\\[INFO\\] diag: module\\.product\\.version = '.+'",
                              quoted("[INFO] diag: module.name            = '" +
                                     utf8Of(takeText(KIVO_NativePathToUri(kernel.c_str()))) + "'"),
                              quoted("[INFO] diag: module.working-folder  = '" + workingFolderUri() + "'"),
                              "\\[INFO\\] diag: module\\.version         = '\\d+\\.\\d+\\.\\d+\\.\\d+'",
                          },
                   lines());
}

TEST_F(DiagnosticInfoExports, AMissingModuleGivesOneWarningWithItsNativePathAndSucceeds) {
    std::wstring missing = folder.file(L"missing.dll");
    std::wstring missingUri = takeText(KIVO_NativePathToUri(missing.c_str()));
    // The path and the URI export are expected to write the same line, so the URI has to be turned
    // back into a native path for the message.
    std::string line = "[WARNING] diag: _addModuleInfo: File Not Found \"" + utf8Of(missing) + "\"";

    EXPECT_EQ(1, KIVO_ILOGMANAGER_addModuleInfo(kComponent, missing.c_str()));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(1, KIVO_ILOGMANAGER_addModuleInfoUri(kComponent, missingUri.c_str()));
    EXPECT_TRUE(hasNoLastError());

    EXPECT_EQ((std::vector<std::string>{line, line}), lines());
}

TEST_F(DiagnosticInfoExports, AtMinimumLevelWarningOnlyTheMissingAndNotFoundLinesPass) {
    Handle manager(KIVO_ILOGMANAGER_getInstance());
    // The level is set on the manager and not on the log. The block headers are [INFO] lines, so
    // they disappear together with the ordinary values.
    ASSERT_EQ(1, KIVO_ILOG_setMinLogLevel(manager.get(), kWarning));
    std::wstring missing = folder.file(L"missing.dll");

    ASSERT_EQ(1, KIVO_ILOGMANAGER_addAllInfos(kComponent));
    // Adds nothing to the expected lines: kivo.dll exists, and its empty version fields are
    // written as [INFO]. Only the main executable's block reports empty fields as warnings.
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addModuleInfoUri(kComponent, L"kivo.dll"));
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addModuleInfo(kComponent, missing.c_str()));

    EXPECT_EQ((std::vector<std::string>{
                  "[WARNING] diag: executable.product.name    = MISSING!",
                  "[WARNING] diag: executable.product.version = MISSING!",
                  "[WARNING] diag: executable.version         = MISSING!",
                  "[WARNING] diag: _addModuleInfo: File Not Found \"" + utf8Of(missing) + "\"",
              }),
              lines());
}

TEST_F(DiagnosticInfoExports, ANullComponentLogsUnderTheNullString) {
    // A null component is logged under the empty name, so the log has to be registered for that
    // name as well to receive the lines.
    registerFor(L"");
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addProcessorInfo(nullptr));

    std::vector<std::string> written = lines();
    // Three header lines and the six processor figures.
    ASSERT_EQ(9u, written.size());
    EXPECT_EQ("[INFO] : --------------", written[0]);
    EXPECT_EQ("[INFO] : Processor info", written[1]);
}

// Unlike a well-formed name of a missing file, which logs a warning and succeeds, these texts are
// refused: the export returns 0 and leaves a last error.
TEST_F(DiagnosticInfoExports, ModuleTextsThatNameNoFileFailWithALastError) {
    struct Case {
        const char* what;
        KIVO_BOOL(KIVO_CALL* write)(const wchar_t*, const wchar_t*);
        const wchar_t* module;
    };
    // An empty reference would resolve to the executable itself.
    const Case cases[] = {
        {"null path", &KIVO_ILOGMANAGER_addModuleInfo, nullptr},
        {"empty path", &KIVO_ILOGMANAGER_addModuleInfo, L""},
        {"empty URI", &KIVO_ILOGMANAGER_addModuleInfoUri, L""},
        {"malformed URI", &KIVO_ILOGMANAGER_addModuleInfoUri, L"x://h:8x/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(0, c.write(kComponent, c.module)) << c.what;
        EXPECT_FALSE(hasNoLastError()) << c.what;
    }
    // The refusal comes before any output, so not even a block header reaches the log.
    EXPECT_TRUE(lines().empty());
}
