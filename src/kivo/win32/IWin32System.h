// The Windows-only services of the system hub.
#pragma once

#include "kivo/ISystem.h"

namespace kivo {
namespace win32 {

class IWin32System : public virtual ISystem {
public:
    // The item of the URI is a recycle bin.
    virtual bool isRecycleBin(const IURI* uri) = 0;
};

} // namespace win32
} // namespace kivo
