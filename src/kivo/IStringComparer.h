// An order of texts, for hosts that sort lists of names.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IStringComparer : public virtual IBase {
public:
    // Negative when a orders before b, 0 when they are equal, positive otherwise.
    virtual int32_t compare(String a, String b) const = 0;
};

} // namespace kivo
