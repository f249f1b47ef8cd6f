// Reads facts about the machine from Windows.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISystemInformation.h"

namespace kivo {
namespace win32 {

class CSystemInformation : public CObject, public virtual ISystemInformation {
public:
    CSystemInformation();
};

} // namespace win32
} // namespace kivo
