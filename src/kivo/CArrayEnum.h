// Enumerator of a CArray with mutable elements, forwards or backwards.
#pragma once

#include "kivo/CArray.h"
#include "kivo/IEnum.h"
#include "kivo/TArrayEnum.h"

namespace kivo {

class CArray::CEnum : public TArrayEnum<P<IBase>, IEnum> {
public:
    CEnum(Store* store, bool backwards);

    PC<IBase> next() override;
    P<IBase> nextMutable() override;
};

} // namespace kivo
