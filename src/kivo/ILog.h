// A log: receives entries of a component at the levels DEBUG (0), INFO (1),
// WARNING (2) and ERROR (3). Logging never throws.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class CException;

class ILog : public virtual IBase {
public:
    // The exception's message at level ERROR.
    virtual void logException(const String& component, const CException& exception) = 0;
    // text at level ERROR.
    virtual void logError(const String& component, const String& text) = 0;
};

} // namespace kivo
