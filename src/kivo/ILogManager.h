// The global log manager: itself a log, it keeps the logs of each component.
#pragma once

#include "kivo/ILog.h"
#include "kivo/P.h"

namespace kivo {

class ILogManager : public virtual ILog {
};

template <class I> P<I> createGlobalInstance();
template <> P<ILogManager> createGlobalInstance<ILogManager>();

} // namespace kivo
