// The enumeration with no elements, for operations that have nothing to list.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IEnum.h"
#include "kivo/P.h"

namespace kivo {

class CEmptyEnum : public CObject, public virtual IEnum {
public:
    static P<CEmptyEnum> create();

    bool hasMore() override;
    int32_t getCount() override;
    PC<IBase> next() override;
    void reset() override;
    P<IBase> nextMutable() override;
};

} // namespace kivo
