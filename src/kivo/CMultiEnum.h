// The concatenation of enumerations: yields the elements of each
// sub-enumeration in the order they were added, each exhausted before the
// next. Sub-enumerations can be added only until the first enumeration call.
#pragma once

#include "kivo/IEnum.h"
#include "kivo/TMultiEnum.h"

namespace kivo {

class CMultiEnum : public TMultiEnum<IEnum> {
public:
    CMultiEnum();

    // Raises CInvalidObjectStateError once reading has begun.
    void addEnum(IEnum* sub);

    PC<IBase> next() override;
    P<IBase> nextMutable() override;
};

} // namespace kivo
