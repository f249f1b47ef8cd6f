// The log exports as a host sees them through kivo.dll: a text-file log
// registered with the global manager receives the host's lines and the
// failures of every guarded export, in UTF-8 lines ended by "\r\n".
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

const wchar_t* const kAllComponents = L"";
const unsigned int kNowHalf = 0xFFFFFFFFu;

std::string clockText(const SYSTEMTIME& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", time.wHour, time.wMinute, time.wSecond);
    return text;
}

int secondOfDay(const std::string& clock) {
    return std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 + std::stoi(clock.substr(6, 2));
}

class LogExports : public ::testing::Test {
protected:
    void TearDown() override {
        for (KIVO_HANDLE log : registered)
            KIVO_ILOGMANAGER_removeLog(kAllComponents, log);
        for (KIVO_HANDLE handle : handles)
            KIVO_IBase_Release(handle);
        // Closes the files before the folder goes.
        KIVO_CleanupGlobalInstances();
        KIVO_ImageObject_IsValid(nullptr);
    }

    std::wstring uriOf(const std::wstring& name) { return Text(KIVO_NativePathToUri(folder.file(name).c_str())).str(); }

    // A handle released when the test ends.
    KIVO_HANDLE keep(KIVO_HANDLE handle) {
        handles.push_back(handle);
        return handle;
    }

    KIVO_HANDLE createLog(const wchar_t* suffix, int count, const std::wstring& name = L"app.log") {
        return KIVO_createTextFileLog(uriOf(name).c_str(), L"ignored", suffix, count, 1);
    }

    // A new log for all components, kept until the test ends.
    KIVO_HANDLE registerNewLog() {
        KIVO_HANDLE log = keep(createLog(L".", 0));
        EXPECT_NE(nullptr, log) << LastError().message.str();
        EXPECT_EQ(1, KIVO_ILOGMANAGER_addLog(kAllComponents, log));
        registered.push_back(log);
        return log;
    }

    KIVO_HANDLE manager() {
        if (!m_manager)
            m_manager = keep(KIVO_ILOGMANAGER_getInstance());
        return m_manager;
    }

    std::string bytesOf(const std::wstring& name) {
        std::vector<uint8_t> bytes = ScratchFolder::read(folder.file(name));
        return std::string(bytes.begin(), bytes.end());
    }

    // The lines of the log file, each checked for its "hh:mm:ss " stamp and
    // its "\r\n", given without them.
    std::vector<std::string> linesOf(const std::wstring& name = L"app.log") {
        std::string bytes = bytesOf(name);
        std::vector<std::string> lines;
        static const std::regex stamped("\\d\\d:\\d\\d:\\d\\d (.*)");
        size_t start = 0;
        for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::string line = bytes.substr(start, end - start);
            std::smatch match;
            EXPECT_EQ(std::string::npos, line.find_first_of("\r\n")) << line;
            if (std::regex_match(line, match, stamped))
                lines.push_back(match[1]);
            else
                lines.push_back("(no stamp) " + line);
        }
        EXPECT_EQ(bytes.size(), start) << "unended: " << bytes.substr(start);
        return lines;
    }

    void emptyFolder() {
        for (const std::wstring& name : folder.names()) {
            if (!DeleteFileW(folder.file(name).c_str()))
                RemoveDirectoryW(folder.file(name).c_str());
        }
    }

    // The folder's entries, for a failure's message.
    std::string folderListing() const {
        std::string listing;
        for (const std::wstring& name : folder.names())
            listing += " " + std::string(name.begin(), name.end());
        return listing;
    }

    ScratchFolder folder;
    std::vector<KIVO_HANDLE> handles;
    std::vector<KIVO_HANDLE> registered;

private:
    KIVO_HANDLE m_manager = nullptr;
};

} // namespace

TEST_F(LogExports, ALogForAllComponentsReceivesTheHostsLinesAndTheFailuresOfGuardedExports) {
    registerNewLog();
    EXPECT_EQ(1, KIVO_ILOG_logInfo(manager(), L"host", L"started"));
    EXPECT_EQ(1, KIVO_ILOG_logDebug(manager(), L"host", L"below the minimum"));
    EXPECT_EQ(1, KIVO_ILOG_logWarning(manager(), L"host", L"\u20AC \u00E4 \U0001F600"));
    EXPECT_EQ(1, KIVO_ILOG_logError(manager(), nullptr, L""));
    EXPECT_EQ(1, KIVO_ILOG_logException(manager(), L"host", L"disk full"));
    EXPECT_EQ(1, KIVO_ILOG_log(manager(), 9, L"host", L"odd level", kNowHalf, kNowHalf));
    EXPECT_EQ(1, KIVO_ILOG_log(manager(), -1, L"host", L"below every minimum", kNowHalf, kNowHalf));

    // A failure of another family is logged; an invalid log handle fails quietly.
    KIVO_IBase_Release(KIVO_IURI_CreateUri2(L"x://h:8x/"));
    EXPECT_EQ(0, KIVO_ILOG_logInfo(nullptr, L"host", L"never written"));

    EXPECT_EQ((std::vector<std::string>{
                  "[INFO] host: started",
                  "[WARNING] host: \xE2\x82\xAC \xC3\xA4 \xF0\x9F\x98\x80",
                  "[ERROR] : ",
                  "[ERROR] host: disk full",
                  "[UNKNOWN] host: odd level",
                  "[ERROR] kivo_shared: Error parsing integer.",
              }),
              linesOf());
}

TEST_F(LogExports, TheHalvesOfTheTimeMakeMillisecondsSince1900AndBothAllOnesMeanNow) {
    KIVO_HANDLE log = registerNewLog();
    ASSERT_EQ(1, KIVO_ILOG_setMinLogLevel(log, -100));
    EXPECT_EQ(-100, KIVO_ILOG_getMinLogLevel(log));

    // 2021-06-15 14:03:27.250 UTC is 3,832,754,607,250 ms after 1900-01-01.
    SYSTEMTIME utc = {};
    utc.wYear = 2021;
    utc.wMonth = 6;
    utc.wDay = 15;
    utc.wHour = 14;
    utc.wMinute = 3;
    utc.wSecond = 27;
    SYSTEMTIME local;
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    const int64_t millis = 3832754607250LL;
    EXPECT_EQ(1, KIVO_ILOG_log(log, 2, L"net", L"connection lost", static_cast<unsigned int>(millis),
                               static_cast<unsigned int>(millis >> 32)));
    // One half all ones is a time like any other (here early in 1900).
    EXPECT_EQ(1, KIVO_ILOG_log(log, 0, L"a", L"b", kNowHalf, 0));

    SYSTEMTIME before;
    GetLocalTime(&before);
    EXPECT_EQ(1, KIVO_ILOG_log(log, 1, L"net", L"now", kNowHalf, kNowHalf));
    SYSTEMTIME after;
    GetLocalTime(&after);

    std::string bytes = bytesOf(L"app.log");
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    ASSERT_EQ(3u, lines.size()) << bytes;
    EXPECT_EQ(clockText(local) + " [WARNING] net: connection lost", lines[0]);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("\\d\\d:\\d\\d:\\d\\d \\[DEBUG\\] a: b"))) << lines[1];
    ASSERT_TRUE(std::regex_match(lines[2], std::regex("\\d\\d:\\d\\d:\\d\\d \\[INFO\\] net: now"))) << lines[2];
    int stamp = secondOfDay(lines[2]);
    int from = secondOfDay(clockText(before));
    int to = secondOfDay(clockText(after));
    if (from <= to) {
        EXPECT_LE(from, stamp);
        EXPECT_LE(stamp, to);
    }
}

TEST_F(LogExports, TheManagersLevelTestComesBeforeTheLevelOfEachLog) {
    KIVO_HANDLE log = registerNewLog();
    EXPECT_EQ(1, KIVO_ILOG_getMinLogLevel(manager()));
    EXPECT_EQ(1, KIVO_ILOG_getMinLogLevel(log));

    // The manager lets DEBUG through; the log still drops it.
    ASSERT_EQ(1, KIVO_ILOG_setMinLogLevel(manager(), 0));
    EXPECT_EQ(0, KIVO_ILOG_getMinLogLevel(manager()));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(1, KIVO_ILOG_getMinLogLevel(log));
    KIVO_ILOG_logDebug(manager(), L"c", L"dropped by the log");
    ASSERT_EQ(1, KIVO_ILOG_setMinLogLevel(log, 0));
    KIVO_ILOG_logDebug(manager(), L"c", L"passes both");

    // A manager above the log's level keeps the line from it.
    ASSERT_EQ(1, KIVO_ILOG_setMinLogLevel(manager(), 3));
    KIVO_ILOG_logWarning(manager(), L"c", L"dropped by the manager");
    KIVO_ILOG_logWarning(log, L"c", L"written to the log itself");

    // A second handle of the manager is the same manager.
    Handle again(KIVO_ILOGMANAGER_getInstance());
    EXPECT_EQ(3, KIVO_ILOG_getMinLogLevel(again.get()));

    EXPECT_EQ((std::vector<std::string>{"[DEBUG] c: passes both", "[WARNING] c: written to the log itself"}),
              linesOf());
}

TEST_F(LogExports, LogsForOneComponentGetOnlyItsLinesUntilTheyAreRemoved) {
    KIVO_HANDLE netLog = keep(createLog(L".", 0, L"net.log"));
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addLog(L"net", netLog));
    KIVO_HANDLE allLog = keep(createLog(L".", 0, L"all.log"));
    // A null component is the empty one: all components.
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addLog(nullptr, allLog));

    KIVO_ILOG_logInfo(manager(), L"net", L"one");
    KIVO_ILOG_logInfo(manager(), L"Net", L"other case");
    ASSERT_EQ(1, KIVO_ILOGMANAGER_removeLog(L"net", netLog));
    // Removing what is not registered is no failure.
    EXPECT_EQ(1, KIVO_ILOGMANAGER_removeLog(L"net", netLog));
    EXPECT_TRUE(hasNoLastError());
    KIVO_ILOG_logInfo(manager(), L"net", L"two");
    ASSERT_EQ(1, KIVO_ILOGMANAGER_removeLog(nullptr, allLog));
    KIVO_ILOG_logInfo(manager(), L"net", L"three");

    EXPECT_EQ((std::vector<std::string>{"[INFO] net: one"}), linesOf(L"net.log"));
    EXPECT_EQ((std::vector<std::string>{"[INFO] net: one", "[INFO] Net: other case", "[INFO] net: two"}),
              linesOf(L"all.log"));
}

TEST_F(LogExports, CreatingTheLogAgainShiftsItsBackups) {
    const char* starts[] = {"first", "second", "third"};
    for (const char* name : starts) {
        Handle log(createLog(L".", 2));
        ASSERT_NE(nullptr, log.get()) << name << ": " << Text(KIVO_GetLastErrorMessage()).str();
        std::wstring text(name, name + std::char_traits<char>::length(name));
        ASSERT_EQ(1, KIVO_ILOG_logInfo(log.get(), L"c", text.c_str()));
    }
    EXPECT_EQ((std::vector<std::string>{"[INFO] c: third"}), linesOf(L"app.log"));
    EXPECT_EQ((std::vector<std::string>{"[INFO] c: second"}), linesOf(L"app.log.0"));
    EXPECT_EQ((std::vector<std::string>{"[INFO] c: first"}), linesOf(L"app.log.1"));

    // A negative count keeps no backups and still empties the log.
    Handle none(createLog(L".", -1));
    ASSERT_NE(nullptr, none.get());
    EXPECT_EQ("", bytesOf(L"app.log"));
    EXPECT_EQ((std::vector<std::string>{"[INFO] c: second"}), linesOf(L"app.log.0"));
    EXPECT_FALSE(ScratchFolder::exists(folder.file(L"app.log.2")));
}

// A log's file name and backup suffix; backup i is named by both and i.
struct BackupNaming {
    const wchar_t* log;
    const wchar_t* suffix;

    // The log itself for null digits.
    std::wstring nameWith(const wchar_t* digits) const {
        return digits ? log + std::wstring(suffix) + digits : std::wstring(log);
    }
    // The log itself for an index below 0.
    std::wstring nameOf(int index) const {
        return index < 0 ? nameWith(nullptr) : nameWith(std::to_wstring(index).c_str());
    }
    std::string label() const {
        std::wstring text = std::wstring(log) + L" with \"" + suffix + L"\"";
        return std::string(text.begin(), text.end());
    }
};

// Log names and suffixes ending in letters, in digits and in dots, each with
// each, so that the index may follow digits that belong to the name
// ("app.log_v20", "trace20240"). The system drops the dot a file name ends
// with, so the log "app." is the file app.
const BackupNaming kNamings[] = {
    {L"app.log", L"."},   {L"app.log", L".bak"},   {L"app.log", L"_v2"},   {L"app.log", L""},
    {L"trace2024", L"."}, {L"trace2024", L".bak"}, {L"trace2024", L"_v2"}, {L"trace2024", L""},
    {L"app.", L"."},      {L"app.", L".bak"},      {L"app.", L"_v2"},      {L"app.", L""},
};

// A suffix ending in a dot, one ending in a digit, and a name ending in
// digits with no suffix.
const BackupNaming kEndings[] = {{L"app.log", L"."}, {L"app.log", L"_v2"}, {L"trace2024", L""}};

// The files the backups move between, as a start with the old code moved
// them: for each index from the highest down, the one before it (the log
// for index 0) is copied onto it where it exists.
std::map<std::wstring, std::string> rotatedAsOnePlace(std::map<std::wstring, std::string> files, int count,
                                                      const BackupNaming& naming) {
    for (int i = count - 1; i >= 0; --i) {
        auto source = files.find(naming.nameOf(i - 1));
        if (source != files.end())
            files[naming.nameOf(i)] = source->second;
    }
    files[naming.nameOf(-1)] = "";
    return files;
}

TEST_F(LogExports, BackupsMoveOnePlaceForEverySetOfExistingFiles) {
    for (const BackupNaming& naming : kNamings) {
        std::vector<std::wstring> watched;
        for (int index = -1; index <= 5; ++index)
            watched.push_back(naming.nameOf(index));
        // The log and backups 0 to 3 may be there before the start.
        const std::vector<std::wstring> names(watched.begin(), watched.begin() + 5);
        for (int count : {1, 2, 3, 5}) {
            for (unsigned set = 0; set < 32; ++set) {
                emptyFolder();
                std::map<std::wstring, std::string> files;
                for (unsigned i = 0; i < 5; ++i) {
                    if (set & (1u << i)) {
                        files[names[i]] = std::string(names[i].begin(), names[i].end());
                        folder.write(names[i], std::vector<uint8_t>(files[names[i]].begin(), files[names[i]].end()));
                    }
                }
                const std::map<std::wstring, std::string> expected = rotatedAsOnePlace(files, count, naming);
                Handle log(createLog(naming.suffix, count, naming.log));
                ASSERT_NE(nullptr, log.get()) << naming.label() << ": " << LastError().message.str();
                for (const std::wstring& name : watched) {
                    auto want = expected.find(name);
                    std::string found = ScratchFolder::exists(folder.file(name)) ? bytesOf(name) : "(none)";
                    EXPECT_EQ(want == expected.end() ? "(none)" : want->second, found)
                        << naming.label() << ", count " << count << ", files " << set << ": "
                        << std::string(name.begin(), name.end());
                }
                EXPECT_EQ(expected.size(), folder.names().size())
                    << naming.label() << ", count " << count << ", files " << set << ": " << folderListing();
            }
        }
    }
}

// The host's four starts, each writing one line and releasing the log: the
// folder ends with the fourth start's log and the three before it as
// backups 0 to 2, and nothing else.
TEST_F(LogExports, FourStartsLeaveTheLogAndThreeBackupsWhateverTheNamesEndWith) {
    for (const BackupNaming& naming : kEndings) {
        emptyFolder();
        std::wstring uri = uriOf(naming.log);
        for (int run = 1; run <= 4; ++run) {
            KIVO_HANDLE log = KIVO_createTextFileLog(uri.c_str(), nullptr, naming.suffix, 3, 1);
            ASSERT_NE(nullptr, log) << naming.label() << ", run " << run << ": " << LastError().message.str();
            EXPECT_EQ(1, KIVO_ILOG_logInfo(log, L"t", (L"run" + std::to_wstring(run)).c_str()));
            KIVO_IBase_Release(log);
        }
        EXPECT_EQ(4u, folder.names().size()) << naming.label() << ": " << folderListing();
        for (int index = -1; index <= 2; ++index)
            EXPECT_EQ((std::vector<std::string>{"[INFO] t: run" + std::to_string(3 - index)}),
                      linesOf(naming.nameOf(index)))
                << naming.label() << ": backup " << index;
    }
}

// The system finds a file whatever the letter case of its name, and so does
// the one listing: backups named in other letters move like the names the
// log gives them, and no second file of a name is made.
TEST_F(LogExports, BackupsNamedInOtherLettersMoveLikeTheLogsOwnNames) {
    struct Case {
        BackupNaming naming;
        const wchar_t* log;  // the names in the folder
        const wchar_t* backup0;
        const wchar_t* backup1;
    } cases[] = {
        {{L"app.log", L"."}, L"APP.LOG", L"App.Log.0", L"APP.LOG.1"},
        {{L"app.log", L"_v2"}, L"app.log", L"APP.LOG_V20", L"app.LOG_v21"},
        {{L"trace2024", L""}, L"Trace2024", L"TRACE20240", L"trace20241"},
    };
    for (const Case& c : cases) {
        emptyFolder();
        folder.write(c.log, {'l', 'o', 'g'});
        folder.write(c.backup0, {'b', '0'});
        folder.write(c.backup1, {'b', '1'});
        Handle log(createLog(c.naming.suffix, 3, c.naming.log));
        ASSERT_NE(nullptr, log.get()) << c.naming.label() << ": " << LastError().message.str();
        EXPECT_EQ("", bytesOf(c.naming.nameOf(-1))) << c.naming.label();
        EXPECT_EQ("log", bytesOf(c.naming.nameOf(0))) << c.naming.label();
        EXPECT_EQ("b0", bytesOf(c.naming.nameOf(1))) << c.naming.label();
        EXPECT_EQ("b1", bytesOf(c.naming.nameOf(2))) << c.naming.label();
        EXPECT_EQ(4u, folder.names().size()) << c.naming.label() << ": " << folderListing();
    }
}

// Only the backups that exist are looked at, found by one listing of the
// folder: the old code tested each of the thousand million names in turn,
// which takes hours. A folder, or a name with leading zeros, is no backup.
TEST_F(LogExports, CreatingALogWithAThousandMillionBackupsMovesOnlyThoseThatExist) {
    // Each file by what follows the log's name and suffix; null for the log.
    const std::pair<const wchar_t*, const char*> before[] = {
        {nullptr, "log"},      {L"0", "b0"},           {L"5", "b5"},           {L"0007", "not 7"},
        {L"999999998", "near"}, {L"999999999", "last"}, {L"12345678901", "far"},
    };
    const std::pair<const wchar_t*, const char*> after[] = {
        {nullptr, ""},           {L"0", "log"},          {L"1", "b0"},           {L"5", "b5"},
        {L"6", "b5"},            {L"0007", "not 7"},     {L"8", nullptr},        {L"4", nullptr},
        {L"999999998", "near"},  {L"999999999", "near"}, {L"1000000000", nullptr}, {L"12345678901", "far"},
    };
    for (const BackupNaming& naming : kEndings) {
        emptyFolder();
        for (const auto& file : before)
            folder.write(naming.nameWith(file.first),
                         std::vector<uint8_t>(file.second, file.second + std::strlen(file.second)));
        ASSERT_TRUE(CreateDirectoryW(folder.file(naming.nameWith(L"3")).c_str(), nullptr));

        Handle log(createLog(naming.suffix, 1000000000, naming.log));
        ASSERT_NE(nullptr, log.get()) << naming.label() << ": " << LastError().message.str();

        for (const auto& file : after) {
            std::wstring wide = naming.nameWith(file.first);
            std::string name = naming.label() + ": " + std::string(wide.begin(), wide.end());
            if (!file.second)
                EXPECT_FALSE(ScratchFolder::exists(folder.file(wide))) << name;
            else
                EXPECT_EQ(file.second, bytesOf(wide)) << name;
        }
    }
}

// Another program holds the log open for writing: the new log cannot be
// opened, and nothing has moved, so trying again loses no backup.
TEST_F(LogExports, ALogThatCannotBeOpenedLeavesEveryBackupAsItWas) {
    const std::pair<const wchar_t*, const char*> before[] = {
        {L"app.log", "log"}, {L"app.log.0", "b0"}, {L"app.log.1", "b1"}};
    for (const auto& file : before)
        folder.write(file.first, std::vector<uint8_t>(file.second, file.second + std::strlen(file.second)));
    HANDLE writer = CreateFileW(folder.file(L"app.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(nullptr, createLog(L".", 3));
        EXPECT_FALSE(hasNoLastError());
    }
    CloseHandle(writer);
    for (const auto& file : before)
        EXPECT_EQ(file.second, bytesOf(file.first));
    EXPECT_FALSE(ScratchFolder::exists(folder.file(L"app.log.2")));
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(folder.file(L"*").c_str(), &entry);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    int items = 0;
    do
        items += entry.cFileName[0] != L'.';
    while (FindNextFileW(search, &entry));
    FindClose(search);
    EXPECT_EQ(3, items);

    Handle log(createLog(L".", 3));
    ASSERT_NE(nullptr, log.get()) << LastError().message.str();
    EXPECT_EQ("", bytesOf(L"app.log"));
    EXPECT_EQ("log", bytesOf(L"app.log.0"));
    EXPECT_EQ("b0", bytesOf(L"app.log.1"));
    EXPECT_EQ("b1", bytesOf(L"app.log.2"));
}

TEST_F(LogExports, CreatingALogFailsWithALastErrorWhereNoFileCanBeWritten) {
    struct Case {
        std::wstring uri;
        const wchar_t* type;
    } cases[] = {
        {L"nosuch://host/app.log", L"FileNotFoundError"},
        {uriOf(L"missing\\app.log"), L"FileNotFoundError"},
    };
    for (const Case& c : cases) {
        KIVO_HANDLE log = KIVO_createTextFileLog(c.uri.c_str(), nullptr, L".", 0, 0);
        EXPECT_EQ(nullptr, log) << c.uri;
        KIVO_IBase_Release(log);
        LastError error;
        EXPECT_EQ(c.type, error.type.str()) << c.uri << ": " << error.message.str();
    }
    EXPECT_EQ(nullptr, KIVO_createTextFileLog(nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(hasNoLastError());
}

TEST_F(LogExports, HandlesThatHoldNoLogFailQuietlyAndReachNoLog) {
    KIVO_HANDLE log = registerNewLog();
    KIVO_ILOG_setMinLogLevel(log, -100);
    const char bytes[] = "ab";
    Handle block(KIVO_MemoryBlock_create1(bytes, 2));
    Handle uri(KIVO_IURI_CreateUri2(L"x:a"));
    Handle string(KIVO_IURI_getScheme(uri.get()));
    Handle empty(KIVO_IURI_getParentFolderURI(uri.get()));
    ASSERT_NE(nullptr, empty.get());
    const KIVO_HANDLE notLogs[] = {nullptr, block.get(), uri.get(), string.get(), empty.get()};

    struct Call {
        const char* name;
        std::function<int(KIVO_HANDLE)> call;
    } calls[] = {
        {"KIVO_ILOGMANAGER_addLog", [](KIVO_HANDLE h) { return KIVO_ILOGMANAGER_addLog(L"c", h); }},
        {"KIVO_ILOGMANAGER_removeLog", [](KIVO_HANDLE h) { return KIVO_ILOGMANAGER_removeLog(L"c", h); }},
        {"KIVO_ILOG_getMinLogLevel", [](KIVO_HANDLE h) { return KIVO_ILOG_getMinLogLevel(h); }},
        {"KIVO_ILOG_setMinLogLevel", [](KIVO_HANDLE h) { return KIVO_ILOG_setMinLogLevel(h, 2); }},
        {"KIVO_ILOG_log", [](KIVO_HANDLE h) { return KIVO_ILOG_log(h, 2, L"c", L"t", kNowHalf, kNowHalf); }},
        {"KIVO_ILOG_logDebug", [](KIVO_HANDLE h) { return KIVO_ILOG_logDebug(h, L"c", L"t"); }},
        {"KIVO_ILOG_logInfo", [](KIVO_HANDLE h) { return KIVO_ILOG_logInfo(h, L"c", L"t"); }},
        {"KIVO_ILOG_logWarning", [](KIVO_HANDLE h) { return KIVO_ILOG_logWarning(h, L"c", L"t"); }},
        {"KIVO_ILOG_logError", [](KIVO_HANDLE h) { return KIVO_ILOG_logError(h, L"c", L"t"); }},
        {"KIVO_ILOG_logException", [](KIVO_HANDLE h) { return KIVO_ILOG_logException(h, L"c", L"t"); }},
    };
    for (const Call& c : calls) {
        for (KIVO_HANDLE handle : notLogs) {
            EXPECT_EQ(0, c.call(handle)) << c.name;
            EXPECT_TRUE(hasNoLastError()) << c.name;
        }
    }
    // Nothing was logged, not even the failures; no level was changed.
    EXPECT_EQ(std::vector<std::string>(), linesOf());
    EXPECT_EQ(-100, KIVO_ILOG_getMinLogLevel(log));
    EXPECT_EQ(1, KIVO_ILOG_getMinLogLevel(manager()));
}

TEST_F(LogExports, TheManagerIsRefusedAsOneOfItsOwnLogs) {
    registerNewLog();
    EXPECT_EQ(0, KIVO_ILOGMANAGER_addLog(kAllComponents, manager()));
    EXPECT_EQ(0, KIVO_ILOGMANAGER_addLog(L"c", manager()));
    EXPECT_EQ(L"The log manager cannot be one of its own logs.", LastError().message.str());
    EXPECT_EQ(1, KIVO_ILOG_logInfo(manager(), L"c", L"once"));
    std::vector<std::string> lines = linesOf();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("[INFO] c: once", lines[2]);
}

TEST_F(LogExports, TheManagersHandleLeavesTheLastErrorAlone) {
    KIVO_IBase_Release(KIVO_IURI_CreateUri2(L"x://h:8x/"));
    Handle first(KIVO_ILOGMANAGER_getInstance());
    Handle second(KIVO_ILOGMANAGER_getInstance());
    ASSERT_NE(nullptr, first.get());
    ASSERT_NE(nullptr, second.get());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(L"Parse error", LastError().type.str());
    EXPECT_EQ(1, KIVO_ImageObject_IsValid(first.get()));

    // With no registered log a line is written nowhere, and succeeds.
    EXPECT_EQ(1, KIVO_ILOG_logError(first.get(), L"c", L"nowhere"));
    EXPECT_TRUE(hasNoLastError());

    // After the cleanup a new, empty manager at INFO answers.
    ASSERT_EQ(1, KIVO_ILOG_setMinLogLevel(first.get(), 3));
    KIVO_CleanupGlobalInstances();
    Handle fresh(KIVO_ILOGMANAGER_getInstance());
    EXPECT_EQ(1, KIVO_ILOG_getMinLogLevel(fresh.get()));
}

TEST_F(LogExports, DebugOutputTakesEveryTextButNull) {
    KIVO_IBase_Release(KIVO_IURI_CreateUri2(L"x://h:8x/"));
    EXPECT_EQ(0, KIVO_DEBUG_OutputDebugString(nullptr));
    EXPECT_TRUE(hasNoLastError());
    KIVO_IBase_Release(KIVO_IURI_CreateUri2(L"x://h:8x/"));
    EXPECT_EQ(0, KIVO_DEBUG_WriteLine(nullptr));
    EXPECT_TRUE(hasNoLastError());

    EXPECT_EQ(1, KIVO_DEBUG_OutputDebugString(L""));
    EXPECT_EQ(1, KIVO_DEBUG_WriteLine(L""));
    EXPECT_EQ(1, KIVO_DEBUG_OutputDebugString(L"kivo \u20AC"));
    EXPECT_EQ(1, KIVO_DEBUG_WriteLine(L"kivo line"));
    EXPECT_TRUE(hasNoLastError());
}
