#include "kivo/CTextFileLog.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CStringFormat.h"
#include "kivo/CURI.h"
#include "kivo/IOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/ISystem.h"
#include "kivo/ITimeManager.h"
#include "kivo/IURI.h"

namespace kivo {

namespace {

// Others may read the file while the log writes it.
const int32_t kShareRead = 1;
// An existing file is truncated, a missing one made.
const int32_t kCreateAlways = 2;

String orEmpty(const String& text) {
    return text->isNull() ? String() : text;
}

} // namespace

const wchar_t* const CTextFileLog::kTimestamp = L"%TIMESTAMP%";
const wchar_t* const CTextFileLog::kLevel = L"%LOGLEVEL%";
const wchar_t* const CTextFileLog::kComponent = L"%COMPONENT%";
const wchar_t* const CTextFileLog::kText = L"%LOG%";
const wchar_t* const CTextFileLog::kDefaultFormat = L"%TIMESTAMP% [%LOGLEVEL%] %COMPONENT%: %LOG%";

CTextFileLog::CTextFileLog(const IURI& logFile, const String& backupSuffix, int32_t backupCount, bool flush)
    : m_flush(flush), m_minLevel(kInfo), m_format(kDefaultFormat) {
    rotateBackups(logFile, backupSuffix, backupCount);
    m_stream = openOutStream(logFile, kShareRead, kCreateAlways, false);
}

CTextFileLog::~CTextFileLog() {
    try {
        if (m_stream)
            m_stream->flush();
    } catch (...) {
    }
}

P<CTextFileLog> CTextFileLog::create(const IURI& logFile, const String& backupSuffix, int32_t backupCount,
                                     bool flush) {
    return make<CTextFileLog>(logFile, backupSuffix, backupCount, flush);
}

// From the oldest down, so that each copy lands on a backup already moved on.
void CTextFileLog::rotateBackups(const IURI& logFile, const String& backupSuffix, int32_t backupCount) {
    if (backupCount <= 0)
        return;
    P<ISystem> system = getGlobalInstance<ISystem>();
    for (int32_t i = backupCount - 1; i >= 0; --i) {
        P<IURI> source = i == 0 ? logFile.clone() : getBackupURI(logFile, backupSuffix, i - 1);
        if (!system->FileExists(source.get()))
            continue;
        P<IURI> target = getBackupURI(logFile, backupSuffix, i);
        system->CopyFile(source.get(), target.get(), true);
    }
}

P<IURI> CTextFileLog::getBackupURI(const IURI& logFile, const String& backupSuffix, int32_t index) {
    CStringFormat name{String("%s%s%d")};
    name.doString(orEmpty(logFile.getFilename()));
    name.doString(orEmpty(backupSuffix));
    name.doInt(index, true);
    P<IURI> relative(CURI::createFromParts(nullptr, name.toString()));
    P<IURI> folder = logFile.getParentFolderURI();
    // A bare file name has no folder to resolve against: the backup is as
    // relative as the log file.
    if (!folder)
        return relative;
    return P<IURI>(CURI::create(folder.get(), relative.get()));
}

String CTextFileLog::formatTimestamp(int64_t time) {
    P<ITimeManager> clock = getGlobalInstance<ITimeManager>();
    DateTimeInfo local = clock->getLocalDateTimeFromMillis(time == kNow ? clock->getTimeMillis() : time);
    CStringFormat stamp{String("%02d:%02d:%02d")};
    stamp.doInt(local.hour, true);
    stamp.doInt(local.minute, true);
    stamp.doInt(local.second, true);
    return stamp.toString();
}

String CTextFileLog::getLevelName(int32_t level) {
    switch (level) {
    case kDebug:
        return String("DEBUG");
    case kInfo:
        return String("INFO");
    case kWarning:
        return String("WARNING");
    case kError:
        return String("ERROR");
    default:
        return String("UNKNOWN");
    }
}

void CTextFileLog::setFormat(const String&, const String& format) {
    CLock lock(m_mutex);
    m_format = orEmpty(format);
}

void CTextFileLog::setMinLogLevel(int32_t level) {
    CLock lock(m_mutex);
    m_minLevel = level;
}

int32_t CTextFileLog::getMinLogLevel() const {
    CLock lock(m_mutex);
    return m_minLevel;
}

// Each placeholder is replaced over the line built so far, so a component
// holding "%LOG%" shows the text there, while the text is written as it is.
void CTextFileLog::log(int32_t level, const String& component, const String& text, int64_t time) {
    CLock lock(m_mutex);
    if (level < m_minLevel)
        return;
    String line = m_format.replace(String(kTimestamp), formatTimestamp(time))
                      .replace(String(kLevel), getLevelName(level))
                      .replace(String(kComponent), orEmpty(component))
                      .replace(String(kText), orEmpty(text));
    line += getGlobalInstance<ISystem>()->getLineSeparator();
    String bytes = String::toUTF8(line);
    m_stream->write(bytes->getData(), bytes->getByteLength());
    if (m_flush)
        m_stream->flush();
}

} // namespace kivo
