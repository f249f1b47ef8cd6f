// A log that writes each line it accepts into a text file, as UTF-8 without
// a byte-order mark: the line template filled with the local time of day,
// the level name, the component and the text, ended by the system hub's line
// separator, in one write. When it is made, the previous file and its
// numbered backups each move one place down (the oldest is lost) and the file
// starts empty; it stays open, readable by others, for the log's whole life.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/ILog.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IOutStream;
class IURI;

class CTextFileLog : public CObject, public virtual ILog {
public:
    // Placeholders of the line template, each replaced wherever it occurs.
    static const wchar_t* const kTimestamp;
    static const wchar_t* const kLevel;
    static const wchar_t* const kComponent;
    static const wchar_t* const kText;
    static const wchar_t* const kDefaultFormat;

    // Keeps backupCount backups (none for 0 or less), finding the existing
    // ones with one listing of their folder, and opens the file. What the
    // copies and the opening throw ends the construction: a file that cannot
    // be opened leaves every backup as it was; after a backup that cannot be
    // moved the copies made before stay and the previous file is put back.
    // With flush every line is flushed at once.
    CTextFileLog(const IURI& logFile, const String& backupSuffix, int32_t backupCount, bool flush);
    ~CTextFileLog() override;

    CTextFileLog(const CTextFileLog&) = delete;
    CTextFileLog& operator=(const CTextFileLog&) = delete;

    static P<CTextFileLog> create(const IURI& logFile, const String& backupSuffix, int32_t backupCount,
                                  bool flush);

    // Backup index (0 the newest) beside the log file: its file name, the
    // suffix and the index, so app.log with ".bak" gives app.log.bak0.
    static P<IURI> getBackupURI(const IURI& logFile, const String& backupSuffix, int32_t index);
    // "hh:mm:ss" of the local time of day; kNow reads the clock.
    static String formatTimestamp(int64_t time);
    // DEBUG, INFO, WARNING, ERROR; "UNKNOWN" for any other level.
    static String getLevelName(int32_t level);

    // The template holds for every component; the component is not read.
    void setFormat(const String& component, const String& format) override;
    void setMinLogLevel(int32_t level) override;
    int32_t getMinLogLevel() const override;
    // A failing write or flush reaches the caller and the line is lost.
    void log(int32_t level, const String& component, const String& text, int64_t time) override;

private:
    static P<IOutStream> openRotating(const IURI& logFile, const String& backupSuffix, int32_t backupCount);

    CMutexHolder m_mutex;
    P<IOutStream> m_stream;
    bool m_flush;
    int32_t m_minLevel;
    String m_format;
};

} // namespace kivo
