/*
 * Exercises a log that writes UTF-8 lines to a stream and shifts numbered backups when it starts.
 * Tests of line content use startRecorded, which registers a fake stream factory for "rec" URIs so
 * that every write and flush lands in a CRecordingOutStream. Tests of rotation and sharing use
 * start, which works on real files in a scratch folder. The stream factories live in global
 * objects, so the fixture clears those before and after each test. Expected times are worked out
 * by Windows and not by the library.
 */
#include "kivo/CTextFileLog.h"

#include "kivo/CError.h"
#include "kivo/CException.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/CURI.h"
#include "kivo/IOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"

#include "kivo/CFakeStreamFactory.h"
#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include "kivo/win32/SystemTimeOf.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::systemTime;
using kivo::test::wideText;
using kivotest::CFakeStreamFactory;

namespace {

// Milliseconds from 1601-01-01 to 1900-01-01.
const int64_t kMillisFrom1601To1900 = 9435484800000LL;


// The library's time value of a UTC time, worked out by Windows.
int64_t millisOf(const SYSTEMTIME& utc) {
    FILETIME file;
    SystemTimeToFileTime(&utc, &file);
    // A FILETIME is two 32-bit halves. The high one is widened before the shift, since shifting a
    // 32-bit value by 32 is undefined.
    int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
    // FILETIME counts steps of 100 nanoseconds since 1601, 10000 to the millisecond. Midnight UTC
    // at the start of 1900 thus gives 0, and earlier times are negative.
    return ticks / 10000 - kMillisFrom1601To1900;
}

std::string clockText(const SYSTEMTIME& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", time.wHour, time.wMinute, time.wSecond);
    return text;
}

// The local time of day of a UTC time as the machine's zone gives it.
std::string localClockText(const SYSTEMTIME& utc) {
    // A null zone stands for the machine's current one. Daylight saving is decided by the date
    // passed in, not by today's date.
    SYSTEMTIME local;
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return clockText(local);
}

int secondOfDay(const std::string& clock) {
    // Reads fixed places of "HH:MM:SS", so text after the eighth character, such as a line end,
    // does no harm. "14:03:27" gives 50400 + 180 + 27 = 50607.
    return std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 + std::stoi(clock.substr(6, 2));
}

// ASCII text of a library string.
std::string narrow(const String& text) {
    std::wstring wide = wideText(text);
    return std::string(wide.begin(), wide.end());
}

std::string textOf(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// An output stream that notes each write and flush, and fails the writes
// while failing is set.
class CRecordingOutStream : public CObject, public virtual IOutStream {
public:
    int64_t getPosition() override { return static_cast<int64_t>(bytes.size()); }
    int64_t getSize() override { return static_cast<int64_t>(bytes.size()); }
    bool isClosed() override { return false; }
    void close() override {}
    P<IURI> getURI() override { return nullptr; }
    void write(const void* data, int32_t count) override {
        // Thrown before anything is noted, so a failed write leaves no trace in writes or bytes.
        if (failing)
            throw CStreamClosedError();
        // One entry for each call, which lets the tests see that a log line goes out in a single
        // write and not in parts.
        writes.emplace_back(static_cast<const char*>(data), static_cast<size_t>(count));
        bytes += writes.back();
    }
    int32_t writeAndCount(const void* data, int32_t count) override {
        write(data, count);
        return count;
    }
    void flush() override { ++flushes; }

    std::vector<std::string> writes;
    std::string bytes;
    int flushes = 0;
    bool failing = false;
};

class CTextFileLogTest : public ::testing::Test {
protected:
    // Global objects outlast a test. Without this, a stream factory registered by one test would
    // still answer "rec" URIs in the next.
    void SetUp() override { CGlobalObjFactory::getFactory().cleanup(); }
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    P<IURI> uriOf(const std::wstring& name) { return toUri(String(folder.file(name).c_str())); }
    // count is the number of backups to keep, and the last argument of create turns off the flush
    // after each line. Each call rotates the files like a new program start.
    P<CTextFileLog> start(const wchar_t* suffix, int32_t count, const std::wstring& name = L"app.log") {
        return CTextFileLog::create(*uriOf(name), String(suffix), count, false);
    }
    std::string contentOf(const std::wstring& name) { return textOf(ScratchFolder::read(folder.file(name))); }

    // A log on a recording stream served for "rec" URIs.
    P<CTextFileLog> startRecorded(bool flush) {
        P<CFakeStreamFactory> factory = make<CFakeStreamFactory>("rec", nullptr);
        // The factory answers with the stream that recorded holds at this moment. A test that
        // replaces recorded has to call startRecorded again.
        factory->answerWith(recorded.get());
        // Registered before create, which needs a stream for the "rec" URI at once. The backup
        // count of 0 below keeps rotation out of these tests.
        getGlobalInstance<IStreamManager>()->addStreamFactory(factory.get());
        return CTextFileLog::create(*CURI::create(String(L"rec:///app.log")), String(L"."), 0, flush);
    }

    ScratchFolder folder;
    P<CRecordingOutStream> recorded = make<CRecordingOutStream>();
};

} // namespace

TEST_F(CTextFileLogTest, WritesTheInitialTemplateAsOneUTF8LineEndedByCarriageReturnAndLineFeed) {
    // The 480 milliseconds must not show up in the stamp.
    SYSTEMTIME utc = systemTime(2021, 6, 15, 14, 3, 27, 480);
    P<CTextFileLog> log = startRecorded(false);
    log->log(ILog::kWarning, String(L"net"), String(L"connection lost"), millisOf(utc));
    log->log(ILog::kInfo, String(L"net"), String(L"\u20AC \u00FC \u65E5 \U0001F600"), millisOf(utc));
    // logError takes no time, so the third line carries the current clock and can only be matched
    // by a pattern. The null text leaves nothing after the colon and space.
    log->logError(String(L"disk"), String());

    ASSERT_EQ(3u, recorded->writes.size());
    EXPECT_EQ(localClockText(utc) + " [WARNING] net: connection lost\r\n", recorded->writes[0]);
    EXPECT_EQ(localClockText(utc) + " [INFO] net: \xE2\x82\xAC \xC3\xBC \xE6\x97\xA5 \xF0\x9F\x98\x80\r\n",
              recorded->writes[1]);
    EXPECT_TRUE(std::regex_match(recorded->writes[2], std::regex("\\d\\d:\\d\\d:\\d\\d \\[ERROR\\] disk: \r\n")))
        << recorded->writes[2];
}

TEST_F(CTextFileLogTest, NamesTheFourLevelsAndWritesOnlyFromItsMinimumLevel) {
    // A line is written when its level is at least the minimum. Levels 0 to 3 have names, while
    // others, such as -1, 4 and 9, are written as UNKNOWN. The minimum may itself lie outside the
    // named range: with 4, even an error is dropped.
    struct Case {
        int32_t minLevel;
        int32_t level;
        const char* line;  // null: nothing written
    } cases[] = {
        {1, 0, nullptr},          {1, 1, "[INFO]\r\n"},     {1, 2, "[WARNING]\r\n"}, {1, 3, "[ERROR]\r\n"},
        {1, 9, "[UNKNOWN]\r\n"},  {0, 0, "[DEBUG]\r\n"},    {2, 1, nullptr},         {-5, -1, "[UNKNOWN]\r\n"},
        {4, 3, nullptr},          {4, 4, "[UNKNOWN]\r\n"},
    };
    P<CTextFileLog> log = startRecorded(false);
    EXPECT_EQ(ILog::kInfo, log->getMinLogLevel());
    log->setFormat(String(L"any"), String(L"[%LOGLEVEL%]"));
    for (const Case& c : cases) {
        // One recorder serves all rows, so the line of the row before has to go first.
        recorded->writes.clear();
        log->setMinLogLevel(c.minLevel);
        EXPECT_EQ(c.minLevel, log->getMinLogLevel());
        log->log(c.level, String(L"c"), String(L"t"), ILog::kNow);
        if (!c.line) {
            EXPECT_TRUE(recorded->writes.empty()) << c.level << " at " << c.minLevel;
        } else {
            ASSERT_EQ(1u, recorded->writes.size()) << c.level << " at " << c.minLevel;
            EXPECT_EQ(c.line, recorded->writes[0]);
        }
    }
}

TEST_F(CTextFileLogTest, FillsEachPlaceholderWhereverItStandsInTheTemplateOfAnyComponent) {
    // The "a%LOG%b" row and the one after it pin down the order of filling: a placeholder inside
    // the component is still replaced, while those inside the text stay as written. The text must
    // therefore go in last. An unclosed "%LOG" is plain text, a null component fills in nothing,
    // and an empty template still writes the line end.
    struct Case {
        const wchar_t* format;
        const wchar_t* component;
        const wchar_t* text;
        const char* line;
    } cases[] = {
        {L"%LOG%", L"c", L"only the text", "only the text\r\n"},
        {L"no placeholders", L"c", L"t", "no placeholders\r\n"},
        {L"%COMPONENT%/%COMPONENT% %LOG%%LOG% [%LOGLEVEL%]", L"c", L"t", "c/c tt [WARNING]\r\n"},
        {L"%COMPONENT%: %LOG%", L"a%LOG%b", L"t", "atb: t\r\n"},
        {L"%COMPONENT%: %LOG%", L"c", L"%COMPONENT% %LOGLEVEL% %TIMESTAMP%", "c: %COMPONENT% %LOGLEVEL% %TIMESTAMP%\r\n"},
        {L"<%COMPONENT%>", nullptr, L"t", "<>\r\n"},
        {L"%LOG", L"c", L"t", "%LOG\r\n"},
        {L"", L"c", L"t", "\r\n"},
    };
    P<CTextFileLog> log = startRecorded(false);
    for (const Case& c : cases) {
        recorded->writes.clear();
        // The component of setFormat is not looked at.
        log->setFormat(String(L"other"), String(c.format));
        log->logWarning(String(c.component), String(c.text));
        ASSERT_EQ(1u, recorded->writes.size()) << wideText(String(c.format));
        EXPECT_EQ(c.line, recorded->writes[0]);
    }
}

TEST_F(CTextFileLogTest, StampsTheLocalTimeOfDayOfAGivenTimeAndTheClockForNow) {
    // Milliseconds are cut, not rounded: 27.999 seconds stay 27 and 59.5 stay 59. The 2038 time is
    // the first second that no longer fits a signed 32-bit count from 1970, and the 1900 time is
    // 32707 seconds after the library's zero.
    const SYSTEMTIME times[] = {
        systemTime(2021, 6, 15, 14, 3, 27, 999), systemTime(2000, 1, 1, 0, 0, 0, 0),
        systemTime(1999, 12, 31, 23, 59, 59, 500), systemTime(2038, 1, 19, 3, 14, 8, 0),
        systemTime(1900, 1, 1, 9, 5, 7, 0),
    };
    for (const SYSTEMTIME& utc : times)
        EXPECT_EQ(localClockText(utc), narrow(CTextFileLog::formatTimestamp(millisOf(utc)))) << utc.wYear;

    P<CTextFileLog> log = startRecorded(false);
    log->setFormat(String(), String(L"%TIMESTAMP%"));
    // Clock readings on both sides of the call bound the stamp, so the test needs no fixed clock.
    SYSTEMTIME before;
    GetLocalTime(&before);
    log->logInfo(String(L"c"), String(L"t"));
    SYSTEMTIME after;
    GetLocalTime(&after);
    ASSERT_EQ(1u, recorded->writes.size());
    std::string line = recorded->writes[0];
    ASSERT_TRUE(std::regex_match(line, std::regex("\\d\\d:\\d\\d:\\d\\d\r\n"))) << line;
    int stamp = secondOfDay(line);
    int from = secondOfDay(clockText(before));
    int to = secondOfDay(clockText(after));
    // If midnight passes between the readings, from is larger than to, for instance 86399 and 0,
    // and the bounds say nothing. The range check is then left out.
    if (from <= to) {
        EXPECT_LE(from, stamp) << line;
        EXPECT_LE(stamp, to) << line;
    }
}

TEST_F(CTextFileLogTest, WritesEachLineOnceAndFlushesItOnlyWithTheFlushFlag) {
    for (bool flush : {false, true}) {
        recorded = make<CRecordingOutStream>();
        // Drops the factory registered in the pass before, which still answers with the old
        // recorder.
        CGlobalObjFactory::getFactory().cleanup();
        P<CTextFileLog> log = startRecorded(flush);
        log->setFormat(String(), String(L"%LOG%"));
        log->logInfo(String(L"c"), String(L"one"));
        log->logInfo(String(L"c"), String(L"two"));
        // Debug lies below the initial minimum level, so this call must cause neither a write nor
        // a flush.
        log->logDebug(String(L"c"), String(L"dropped"));
        EXPECT_EQ((std::vector<std::string>{"one\r\n", "two\r\n"}), recorded->writes) << flush;
        // With the flag there is one flush for each of the two lines written; without it none
        // happens until the log is released.
        EXPECT_EQ(flush ? 2 : 0, recorded->flushes) << flush;
        // The last reference flushes what is left.
        log = nullptr;
        EXPECT_EQ(flush ? 3 : 1, recorded->flushes) << flush;
    }
}

TEST_F(CTextFileLogTest, AFailingWriteReachesTheCallerAndTheNextLineIsWrittenWhole) {
    P<CTextFileLog> log = startRecorded(false);
    log->setFormat(String(), String(L"%LOG%"));
    recorded->failing = true;
    EXPECT_THROW(log->logInfo(String(L"c"), String(L"lost")), CStreamClosedError);
    recorded->failing = false;
    log->logInfo(String(L"c"), String(L"kept"));
    // Nothing of "lost" may turn up here: a log that kept the failed line in a buffer would write
    // it in front of "kept".
    EXPECT_EQ((std::vector<std::string>{"kept\r\n"}), recorded->writes);
}

TEST_F(CTextFileLogTest, NamesBackupsAfterTheFileNameTheSuffixAndTheIndexBesideTheLogFile) {
    // Suffix and index are joined to the last path segment. Spaces in the suffix are escaped like
    // those in the path, a query and a fragment are dropped, a null suffix counts as empty, and
    // relative URIs stay relative.
    struct Case {
        const wchar_t* logFile;
        const wchar_t* suffix;
        int32_t index;
        const wchar_t* backup;
    } cases[] = {
        {L"file:///C:/logs/app.log", L".bak", 0, L"file:///C:/logs/app.log.bak0"},
        {L"file:///C:/logs/app.log", L".", 1, L"file:///C:/logs/app.log.1"},
        {L"file:///C:/logs/app.log", L"", 12, L"file:///C:/logs/app.log12"},
        {L"file:///C:/logs/app.log", nullptr, 2, L"file:///C:/logs/app.log2"},
        {L"file:///C:/my%20logs/day%201.log", L" old ", 3, L"file:///C:/my%20logs/day%201.log%20old%203"},
        {L"file:///C:/logs/app.log?x#y", L".", 0, L"file:///C:/logs/app.log.0"},
        {L"wpd://device/store/app.log", L".", 4, L"wpd://device/store/app.log.4"},
        {L"logs/app.log", L".", 0, L"logs/app.log.0"},
        {L"app.log", L".", 0, L"app.log.0"},
    };
    for (const Case& c : cases) {
        P<IURI> backup = CTextFileLog::getBackupURI(*CURI::create(String(c.logFile)), String(c.suffix), c.index);
        // An assertion, because the next line dereferences the pointer.
        ASSERT_NE(nullptr, backup.get()) << c.logFile;
        EXPECT_EQ(c.backup, wideText(backup->toString())) << c.logFile;
    }
}

TEST_F(CTextFileLogTest, ShiftsTheBackupsOnePlaceEachStartAndEmptiesTheLogFile) {
    // Each start writes one line naming itself; the files then hold the
    // starts they came from.
    auto startWriting = [&](int32_t count, const char* name) {
        // The log is local to the lambda and released when it returns, so the next start finds no
        // log object still holding the file.
        P<CTextFileLog> log = start(L".", count);
        log->setFormat(String(), String(L"%LOG%"));
        log->logInfo(String(), String(name));
    };
    struct Expect {
        const wchar_t* file;
        const char* content;  // null: no such file
    };
    // step names the start in a failure message, since the same files are checked after every one.
    auto expectFiles = [&](const char* step, std::initializer_list<Expect> files) {
        for (const Expect& e : files) {
            std::wstring path = folder.file(e.file);
            if (!e.content)
                EXPECT_FALSE(ScratchFolder::exists(path)) << step << ": " << wideText(String(e.file));
            else
                EXPECT_EQ(e.content, contentOf(e.file)) << step << ": " << wideText(String(e.file));
        }
    };

    // First start with two backups and no files: only the log file is made.
    startWriting(2, "first");
    expectFiles("first start", {{L"app.log", "first\r\n"}, {L"app.log.0", nullptr}, {L"app.log.1", nullptr}});

    startWriting(2, "second");
    expectFiles("second start", {{L"app.log", "second\r\n"}, {L"app.log.0", "first\r\n"}, {L"app.log.1", nullptr}});

    startWriting(2, "third");
    // The shift has to begin at the highest index: "first" goes from 0 to 1 before "second" goes
    // from the log file to 0. The other way round, "second" would overwrite "first" and then fill
    // both places.
    expectFiles("third start",
                {{L"app.log", "third\r\n"}, {L"app.log.0", "second\r\n"}, {L"app.log.1", "first\r\n"},
                 {L"app.log.2", nullptr}});

    // Two backups kept: the oldest is overwritten.
    startWriting(2, "fourth");
    // A count of 2 allows the indices 0 and 1, so "first" drops out and no app.log.2 appears.
    expectFiles("fourth start",
                {{L"app.log", "fourth\r\n"}, {L"app.log.0", "third\r\n"}, {L"app.log.1", "second\r\n"},
                 {L"app.log.2", nullptr}});

    // No backups: none is touched and the log starts empty.
    for (int32_t none : {0, -3}) {
        // Nothing is written after the start, so the empty app.log shows that starting alone
        // cleared "fourth", which no backup keeps. A negative count acts like 0.
        P<CTextFileLog> log = start(L".", none);
        expectFiles("no backups",
                    {{L"app.log", ""}, {L"app.log.0", "third\r\n"}, {L"app.log.1", "second\r\n"},
                     {L"app.log.2", nullptr}});
    }
}

TEST_F(CTextFileLogTest, RotatesWithTheGivenSuffixAndSkipsMissingBackups) {
    folder.write(L"app.log", {'n', 'o', 'w'});
    folder.write(L"app.log.bak1", {'o', 'l', 'd'});
    // Backup 0 is missing, so backup 1 is not replaced by it; 1 moves to 2.
    P<CTextFileLog> log = start(L".bak", 3);
    EXPECT_EQ("", contentOf(L"app.log"));
    EXPECT_EQ("now", contentOf(L"app.log.bak0"));
    // Backup 1 still holds "old" after passing it on to 2, so a shift leaves its source in place
    // until something replaces it. With a count of 3 the last index is 2, hence no bak3.
    EXPECT_EQ("old", contentOf(L"app.log.bak1"));
    EXPECT_EQ("old", contentOf(L"app.log.bak2"));
    EXPECT_FALSE(ScratchFolder::exists(folder.file(L"app.log.bak3")));
}

TEST_F(CTextFileLogTest, KeepsTheFileOpenForOthersToReadWhileItWrites) {
    P<CTextFileLog> log = start(L".", 0);
    log->setFormat(String(), String(L"%LOG%"));
    log->logInfo(String(), String(L"\u00E4 visible"));
    // The log is still open and was started without the flush flag, yet a second reader already
    // finds the whole line.
    EXPECT_EQ("\xC3\xA4 visible\r\n", contentOf(L"app.log"));
}

TEST_F(CTextFileLogTest, FailsToStartWhereNoStreamServesTheURIOrTheFileCannotBeMade) {
    EXPECT_THROW(CTextFileLog::create(*CURI::create(String(L"nosuch://host/app.log")), String(L"."), 0, false),
                 CFileNotFoundError);
    // The folder "missing" does not exist and the log does not create it. Only the base exception
    // class is required here.
    EXPECT_THROW(start(L".", 0, L"missing\\app.log"), CException);
}
