// A log: a sink for lines made of a level, a component name, a text and a
// time. It drops the lines below its own minimum level and writes or passes
// on the others. Levels are plain numbers compared as signed integers; the
// library names four of them. A log may throw; the library's exported
// functions contain what their logging throws.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class CException;
class String;

class ILog : public virtual IBase {
public:
    static constexpr int32_t kDebug = 0;
    static constexpr int32_t kInfo = 1;
    static constexpr int32_t kWarning = 2;
    static constexpr int32_t kError = 3;
    // The time of a line that the writing log takes from the clock itself.
    static constexpr int64_t kNow = -1;

    // The line template (a log may ignore the component).
    virtual void setFormat(const String& component, const String& format) = 0;
    virtual void setMinLogLevel(int32_t level) = 0;
    virtual int32_t getMinLogLevel() const = 0;
    // time: milliseconds since 1900-01-01 UTC, or kNow.
    virtual void log(int32_t level, const String& component, const String& text, int64_t time) = 0;

    // The same for every log: log() through the interface, so that an
    // override is reached, at the named level with the time kNow.
    virtual void logDebug(const String& component, const String& text);
    virtual void logInfo(const String& component, const String& text);
    virtual void logWarning(const String& component, const String& text);
    virtual void logError(const String& component, const String& text);
    // The exception's message (not its type title) at level ERROR.
    virtual void logException(const String& component, const CException& exception);
};

} // namespace kivo
