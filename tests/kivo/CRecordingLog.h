// A log for tests: it writes each line it accepts into a journal that
// several logs may share, so a test sees which logs got a line and in what
// order. Like every log it drops lines below its own minimum level (DEBUG
// at first), and it runs an optional action on each accepted line, to throw
// or to call back into the manager.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ILog.h"
#include "kivo/String.h"
#include "kivo/TestText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kivo {
namespace test {

// Lines as "NAME LEVEL COMPONENT: TEXT", with " @TIME" for a time other
// than ILog::kNow; a template as "NAME format COMPONENT: FORMAT".
using Journal = std::vector<std::wstring>;

class CRecordingLog : public CObject, public virtual ILog {
public:
    CRecordingLog(std::wstring name, Journal* journal) : m_name(std::move(name)), m_journal(journal) {}

    void setFormat(const String& component, const String& format) override {
        m_journal->push_back(m_name + L" format " + wideText(component) + L": " + wideText(format));
    }
    void setMinLogLevel(int32_t level) override { m_minLevel = level; }
    int32_t getMinLogLevel() const override { return m_minLevel; }
    void log(int32_t level, const String& component, const String& text, int64_t time) override {
        if (level < m_minLevel)
            return;
        std::wstring line = m_name + L" " + std::to_wstring(level) + L" " + wideText(component) + L": " +
                            wideText(text);
        if (time != kNow)
            line += L" @" + std::to_wstring(time);
        m_journal->push_back(line);
        if (onLine)
            onLine();
    }

    std::function<void()> onLine;

private:
    std::wstring m_name;
    Journal* m_journal;
    int32_t m_minLevel = kDebug;
};

} // namespace test
} // namespace kivo
