// The clock, time zones and date texts.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class ITimeManager : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<ITimeManager> createGlobalInstance<ITimeManager>();

} // namespace kivo
