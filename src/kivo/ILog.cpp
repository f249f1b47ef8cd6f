/*
 * Turns the per-level calls into the single log call, each passing kNow as its last argument.
 */
#include "kivo/ILog.h"

#include "kivo/CException.h"
#include "kivo/String.h"

namespace kivo {

void ILog::logDebug(const String& component, const String& text) {
    log(kDebug, component, text, kNow);
}

void ILog::logInfo(const String& component, const String& text) {
    log(kInfo, component, text, kNow);
}

void ILog::logWarning(const String& component, const String& text) {
    log(kWarning, component, text, kNow);
}

void ILog::logError(const String& component, const String& text) {
    log(kError, component, text, kNow);
}

// An exception goes out as kError with its message text alone, so the caller's component must tell
// where it arose.
void ILog::logException(const String& component, const CException& exception) {
    log(kError, component, exception.getMessage(), kNow);
}

} // namespace kivo
