// A piece of work posted to the system hub's work loop.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IAction : public virtual IBase {
public:
    virtual void execute() = 0;
};

} // namespace kivo
