// The clock and time zones of Windows.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ITimeManager.h"

namespace kivo {
namespace win32 {

class CTimeManager : public CObject, public virtual ITimeManager {
public:
    CTimeManager();

    int64_t getTimeMillis() override;
};

} // namespace win32
} // namespace kivo
