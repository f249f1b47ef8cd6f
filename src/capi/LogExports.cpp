// Log exports: a host obtains the global log manager, creates text-file logs,
// registers logs per component and writes lines through any log handle, the
// manager's included; and it writes texts to the debugger output.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CException.h"
#include "kivo/CError.h"
#include "kivo/CTextFileLog.h"
#include "kivo/CURI.h"
#include "kivo/ILog.h"
#include "kivo/ILogManager.h"

#include <windows.h>

#include <cstdint>

using namespace kivo;
using namespace kivo::capi;

namespace {

// Frame for the exports that act on a log and return nothing of their own: 1 once call has
// completed, 0 for an invalid handle or an exception. The reference from objectOf is a temporary
// that lasts until call returns, so call must not keep the ILog reference.
template <class Call>
KIVO_BOOL withLog(KIVO_HANDLE handle, Call call) {
    return guarded<KIVO_BOOL>(0, [&] {
        call(*objectOf<ILog>(handle));
        return toBool(true);
    });
}

// The manager registered in itself would hand each line back to itself
// without end.
P<ILog> registrableLog(KIVO_HANDLE handle, const P<ILogManager>& manager) {
    P<ILog> log = objectOf<ILog>(handle);
    // The manager pointer is converted to ILog so that both sides point to the same base;
    // comparing addresses of different bases would not show that they are one object.
    if (log.get() == static_cast<ILog*>(manager.get()))
        throw CError(String("The log manager cannot be one of its own logs."));
    return log;
}

KIVO_BOOL writeDebugText(const wchar_t* text, bool endLine) {
    return guarded<KIVO_BOOL>(0, [&] {
        // Null returns 0 without a last error, as nothing is thrown.
        if (!text)
            return toBool(false);
        OutputDebugStringW(text);
        // The line end is a second output call, which spares building a joined copy of the text.
        if (endLine)
            OutputDebugStringW(L"\n");
        return toBool(true);
    });
}

} // namespace

extern "C" {

// Outside the guarded frame: the last error stays as it is. Nothing escapes.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_ILOGMANAGER_getInstance(void) {
    try {
        // The manager is wrapped like any other object, which is why the handle also works with
        // the exports that take a log.
        return toHandle(getGlobalInstance<ILogManager>().get());
    } catch (...) {
        return nullptr;
    }
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addLog(const wchar_t* component, KIVO_HANDLE log) {
    return guarded<KIVO_BOOL>(0, [&] {
        P<ILogManager> manager = getGlobalInstance<ILogManager>();
        // registrableLog runs while the arguments are being built, so a refused or invalid log
        // ends the export before addLog is reached. A null component is passed on as the null
        // string.
        manager->addLog(textOf(component), registrableLog(log, manager).get());
        return toBool(true);
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_removeLog(const wchar_t* component, KIVO_HANDLE log) {
    return guarded<KIVO_BOOL>(0, [&] {
        // Removal needs no test for the manager itself; any handle that yields an ILog is
        // accepted.
        P<ILog> removed = objectOf<ILog>(log);
        getGlobalInstance<ILogManager>()->removeLog(textOf(component), removed.get());
        return toBool(true);
    });
}

KIVO_API int KIVO_CALL KIVO_ILOG_getMinLogLevel(KIVO_HANDLE log) {
    // An invalid handle gives 0, so the number alone does not prove that a level was read.
    return guarded<int>(0, [&] { return static_cast<int>(objectOf<ILog>(log)->getMinLogLevel()); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_setMinLogLevel(KIVO_HANDLE log, int level) {
    // The level is handed to the log as the host gave it, with no range check here.
    return withLog(log, [&](ILog& target) { target.setMinLogLevel(level); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_log(KIVO_HANDLE log, int level, const wchar_t* component, const wchar_t* text,
                                           unsigned int timeLow, unsigned int timeHigh) {
    // Both halves all ones make -1, the time "now".
    int64_t time = static_cast<int64_t>((static_cast<uint64_t>(timeHigh) << 32) | timeLow);
    // The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined. With timeHigh 1 and timeLow 0 the time is 4294967296.
    return withLog(log, [&](ILog& target) { target.log(level, textOf(component), textOf(text), time); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logDebug(KIVO_HANDLE log, const wchar_t* component, const wchar_t* text) {
    // Null texts are not refused in the log exports: they reach the log as null strings, unlike in
    // the debugger exports, where null gives 0.
    return withLog(log, [&](ILog& target) { target.logDebug(textOf(component), textOf(text)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logInfo(KIVO_HANDLE log, const wchar_t* component, const wchar_t* text) {
    return withLog(log, [&](ILog& target) { target.logInfo(textOf(component), textOf(text)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logWarning(KIVO_HANDLE log, const wchar_t* component, const wchar_t* text) {
    return withLog(log, [&](ILog& target) { target.logWarning(textOf(component), textOf(text)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logError(KIVO_HANDLE log, const wchar_t* component, const wchar_t* text) {
    return withLog(log, [&](ILog& target) { target.logError(textOf(component), textOf(text)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logException(KIVO_HANDLE log, const wchar_t* component,
                                                    const wchar_t* message) {
    return withLog(log, [&](ILog& target) {
        // The exception is only built as a carrier for the message, with the null string as its
        // type. It is not thrown, so the frame records no last error for it.
        CException exception(textOf(message), String(nullptr));
        target.logException(textOf(component), exception);
    });
}

// The second text is taken and has no effect.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_createTextFileLog(const wchar_t* logFileUri, const wchar_t*,
                                                      const wchar_t* backupSuffix, int backupCount, int flush) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        // A null URI is not turned away here; it reaches CURI::create as the null string. The
        // local reference keeps the URI alive while the log is created from it.
        P<CURI> uri = CURI::create(textOf(logFileUri));
        // Only exactly 1 turns flushing on, so 2 or -1 count as off, unlike flags elsewhere that
        // accept any non-zero value. The backup count is passed on unchecked.
        return toHandle(CTextFileLog::create(*uri, textOf(backupSuffix), backupCount, flush == 1).get());
    });
}

// A null text writes nothing and fails quietly.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_DEBUG_OutputDebugString(const wchar_t* text) {
    return writeDebugText(text, false);
}

// An empty text still writes the line end, while null writes nothing at all.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_DEBUG_WriteLine(const wchar_t* text) {
    return writeDebugText(text, true);
}

} // extern "C"
