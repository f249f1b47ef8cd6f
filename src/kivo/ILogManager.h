// The log manager: itself a log, it passes each line it accepts to the logs
// registered for the line's component and then to the logs registered for
// all components (the empty component name).
#pragma once

#include "kivo/ILog.h"
#include "kivo/P.h"

namespace kivo {

class ILogManager : public virtual ILog {
public:
    // Component names are case-sensitive. The manager holds a reference to
    // the log until it is removed; adding a log twice makes it receive each
    // line twice.
    virtual void addLog(const String& component, ILog* log) = 0;
    // Removes one registration of this very log; nothing when there is none.
    virtual void removeLog(const String& component, ILog* log) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<ILogManager> createGlobalInstance<ILogManager>();

} // namespace kivo
