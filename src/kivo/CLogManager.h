// The global log manager. Each component name has a list of logs; the logs
// for all components stand in a list of their own. A component's first log
// stays first and later ones follow it newest first (A, B, C added reach A,
// C, B); the all-components list is newest first (C, B, A). Every operation
// holds the manager's mutex, also while the logs receive the line, so the
// lock order is always manager before log. A line goes to the logs that
// were registered when it arrived: a log may add or remove logs while it
// receives one.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/ILogManager.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/TSimpleHashTable.h"

#include <cstdint>
#include <vector>

namespace kivo {

class CLogManager : public CObject, public virtual ILogManager {
public:
    // One node of a list of logs; it owns its reference to the log.
    struct LogList {
        P<ILog> log;
        LogList* next;
    };

    CLogManager();
    ~CLogManager() override;

    CLogManager(const CLogManager&) = delete;
    CLogManager& operator=(const CLogManager&) = delete;

    // The empty component registers for all components; a null log is ignored.
    void addLog(const String& component, ILog* log) override;
    void removeLog(const String& component, ILog* log) override;

    // Passed to the component's logs, then to the all-components logs; no level test.
    void setFormat(const String& component, const String& format) override;
    // Only the manager's own minimum (INFO at first); the logs keep theirs.
    void setMinLogLevel(int32_t level) override;
    int32_t getMinLogLevel() const override;
    // A line at or above the manager's minimum goes unchanged to the
    // component's logs, then to the all-components logs. A log that throws
    // ends the call: the logs after it miss that line.
    void log(int32_t level, const String& component, const String& text, int64_t time) override;

private:
    typedef TSimpleHashTable<String, LogList*> ComponentTable;

    // The logs of the component and then those of all components, in order.
    std::vector<P<ILog>> receiversOf(const String& component) const;
    static void deleteList(LogList* first);

    CMutexHolder m_mutex;
    ComponentTable m_components;
    LogList* m_allComponents;
    int32_t m_minLevel;
};

} // namespace kivo
