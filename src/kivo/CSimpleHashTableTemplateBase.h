// Common base of the TSimpleHashTable instances: a counted object without
// state of its own.
#pragma once

#include "kivo/CObject.h"

namespace kivo {

class CSimpleHashTableTemplateBase : public CObject {
public:
    CSimpleHashTableTemplateBase() {}
    CSimpleHashTableTemplateBase(const CSimpleHashTableTemplateBase&) = delete;
    CSimpleHashTableTemplateBase& operator=(const CSimpleHashTableTemplateBase&) = delete;
};

} // namespace kivo
