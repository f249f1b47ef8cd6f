// Read-only enumerator of a CArray, forwards or backwards.
#pragma once

#include "kivo/CArray.h"
#include "kivo/IConstEnum.h"
#include "kivo/TArrayEnum.h"

namespace kivo {

class CArray::CConstEnum : public TArrayEnum<P<IBase>, IConstEnum> {
public:
    CConstEnum(Store* store, bool backwards);

    PC<IBase> next() override;
};

} // namespace kivo
