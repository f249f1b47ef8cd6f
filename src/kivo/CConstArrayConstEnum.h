// Enumerator of a CConstArray, always forwards.
#pragma once

#include "kivo/CConstArray.h"
#include "kivo/IConstEnum.h"
#include "kivo/TArrayEnum.h"

namespace kivo {

class CConstArray::CConstEnum : public TArrayEnum<PC<IBase>, IConstEnum> {
public:
    explicit CConstEnum(Store* store);

    PC<IBase> next() override;
};

} // namespace kivo
