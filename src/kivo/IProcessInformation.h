// One process of a process snapshot.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

namespace kivo {

class IProcessInformation : public virtual IBase {
public:
    virtual int getProcessId() = 0;
    // As the snapshot records it: the id may since have been reused.
    virtual int getParentProcessId() = 0;
    // The executable's file name.
    virtual String getName() = 0;
};

} // namespace kivo
