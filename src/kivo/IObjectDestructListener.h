// Told when an object it listens to is destroyed.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IObjectDestructListener : public virtual IBase {
public:
    virtual void onObjectDestruct(IBase* object) = 0;
};

} // namespace kivo
