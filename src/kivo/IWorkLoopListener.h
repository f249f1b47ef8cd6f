// Told when the system hub's blocking message loop finds the queue empty.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IWorkLoopListener : public virtual IBase {
public:
    virtual void onIdle() = 0;
};

} // namespace kivo
