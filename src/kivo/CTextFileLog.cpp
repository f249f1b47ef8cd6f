#include "kivo/CTextFileLog.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CStringFormat.h"
#include "kivo/CURI.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/ISystem.h"
#include "kivo/ITimeManager.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"

#include <functional>
#include <set>
#include <string>

namespace kivo {

namespace {

// Others may read the file while the log writes it.
const int32_t kShareRead = 1;
// An existing file is truncated, a missing one made.
const int32_t kCreateAlways = 2;

String orEmpty(const String& text) {
    return text->isNull() ? String() : text;
}

// The index a listed name gives: the digits after the stem (the log's name
// and the suffix), when nothing else follows it and it is at most last; -1
// otherwise. Digits the stem ends with are no part of it, so app.log_v21 is
// backup 1 of app.log with "_v2". Whether a name begins with the stem is
// left to the listing's pattern, in the file system's own view of case, and
// to the existence test later.
int32_t indexAfterStem(const std::wstring& name, size_t stemLength, int32_t last) {
    if (name.size() <= stemLength || name.size() - stemLength > 10)
        return -1;
    if (name.find_first_not_of(L"0123456789", stemLength) != std::wstring::npos)
        return -1;
    int64_t index = std::stoll(name.substr(stemLength));
    return index <= last ? static_cast<int32_t>(index) : -1;
}

// A separator or a colon would make the search pattern reach beyond the folder.
bool isPlainPattern(const std::wstring& stem) {
    return stem.find_first_of(L"\\/:") == std::wstring::npos;
}

// The indexes up to last that names in the backups' folder carry after the
// stem, the highest first: one listing, however many backups are kept.
// Every backup the existence test finds is among them; a candidate that is
// none is passed over by that test later.
std::set<int32_t, std::greater<int32_t>> listedBackupIndexes(const IURI& firstBackup, int32_t last) {
    std::set<int32_t, std::greater<int32_t>> indexes;
    P<IURI> folder = firstBackup.getParentFolderURI();
    P<IFileSystemManager> manager = getGlobalInstance<IFileSystemManager>();
    if (last < 0 || !folder || !manager->supportsURI(folder.get()))
        return indexes;
    std::wstring stem = wideOf(orEmpty(firstBackup.getFilename()));
    if (stem.empty() || stem.back() != L'0')
        return indexes;
    stem.pop_back();
    try {
        String pattern = isPlainPattern(stem) ? stringOf(stem + L"*") : String(nullptr);
        P<IFileObjectCursor> items = manager->createFolderContentsCursor(folder.get(), pattern);
        while (items->next()) {
            int32_t index = indexAfterStem(wideOf(items->getName()), stem.size(), last);
            if (index >= 0)
                indexes.insert(index);
        }
    } catch (const CError&) {
        // A folder that cannot be listed holds no backup the log can move.
    }
    return indexes;
}

void deleteQuietly(ISystem& system, const IURI* file) {
    try {
        system.DeleteFile(file);
    } catch (...) {
    }
}

} // namespace

const wchar_t* const CTextFileLog::kTimestamp = L"%TIMESTAMP%";
const wchar_t* const CTextFileLog::kLevel = L"%LOGLEVEL%";
const wchar_t* const CTextFileLog::kComponent = L"%COMPONENT%";
const wchar_t* const CTextFileLog::kText = L"%LOG%";
const wchar_t* const CTextFileLog::kDefaultFormat = L"%TIMESTAMP% [%LOGLEVEL%] %COMPONENT%: %LOG%";

CTextFileLog::CTextFileLog(const IURI& logFile, const String& backupSuffix, int32_t backupCount, bool flush)
    : m_flush(flush), m_minLevel(kInfo), m_format(kDefaultFormat) {
    m_stream = openRotating(logFile, backupSuffix, backupCount);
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

// The previous log is copied aside, under a unique name beside its backups,
// before the new one is opened, so that a log that cannot be opened (a
// sharing violation) leaves every backup as it was. Only then do the backups move,
// from the oldest down so that each copy lands on a backup already moved on,
// and the copy aside becomes backup 0. Should a backup fail to move, the
// previous log is put back.
P<IOutStream> CTextFileLog::openRotating(const IURI& logFile, const String& backupSuffix, int32_t backupCount) {
    if (backupCount <= 0)
        return openOutStream(logFile, kShareRead, kCreateAlways, false);
    P<ISystem> system = getGlobalInstance<ISystem>();
    P<IURI> firstBackup = getBackupURI(logFile, backupSuffix, 0);
    std::set<int32_t, std::greater<int32_t>> backups = listedBackupIndexes(*firstBackup, backupCount - 2);
    bool logExisted = system->FileExists(&logFile);
    P<IURI> aside;
    if (logExisted) {
        // Made where backup 0 goes, the copy takes on what a file made there gets.
        P<IURI> folder = firstBackup->getParentFolderURI();
        aside = system->createFileWithUniqueName(folder ? folder.get() : system->getTempFolder().get(),
                                                 String("kivo"), String(".log"));
        try {
            system->CopyFile(&logFile, aside.get(), true);
        } catch (...) {
            deleteQuietly(*system, aside.get());
            throw;
        }
    }
    P<IOutStream> stream;
    try {
        stream = openOutStream(logFile, kShareRead, kCreateAlways, false);
    } catch (...) {
        if (aside)
            deleteQuietly(*system, aside.get());
        throw;
    }
    try {
        for (int32_t index : backups) {
            P<IURI> source = getBackupURI(logFile, backupSuffix, index);
            if (system->FileExists(source.get()))
                system->CopyFile(source.get(), getBackupURI(logFile, backupSuffix, index + 1).get(), true);
        }
        if (aside)
            system->MoveFile(aside.get(), firstBackup.get(), true);
    } catch (...) {
        stream = nullptr;
        try {
            if (aside)
                system->MoveFile(aside.get(), &logFile, true);
            else
                system->DeleteFile(&logFile);
        } catch (...) {
        }
        throw;
    }
    return stream;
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
