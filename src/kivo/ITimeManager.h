// The clock, time zones and date texts.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class ITimeManager : public virtual IBase {
public:
    // The current UTC time in milliseconds since 1900-01-01.
    virtual int64_t getTimeMillis() = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<ITimeManager> createGlobalInstance<ITimeManager>();

} // namespace kivo
