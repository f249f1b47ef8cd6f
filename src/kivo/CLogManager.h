// The global log manager. It keeps no logs yet: each entry goes to the
// debugger output and is kept in memory, where it can be read back.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/ILogManager.h"
#include "kivo/String.h"

#include <cstdint>
#include <vector>

namespace kivo {

class CLogManager : public CObject, public virtual ILogManager {
public:
    struct Entry {
        int32_t level;
        String component;
        String text;
    };

    static constexpr int32_t kLevelError = 3;

    CLogManager();
    ~CLogManager() override;

    void logException(const String& component, const CException& exception) override;
    void logError(const String& component, const String& text) override;

    // The entries received so far, oldest first.
    std::vector<Entry> getEntries() const;

private:
    void write(int32_t level, const String& component, const String& text);

    CMutexHolder m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace kivo
