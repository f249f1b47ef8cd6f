// The read-only concatenation of enumerations: yields the elements of each
// sub-enumeration in the order they were added, each exhausted before the
// next. Sub-enumerations can be added only until the first enumeration call.
#pragma once

#include "kivo/IConstEnum.h"
#include "kivo/TMultiEnum.h"

namespace kivo {

class CConstMultiEnum : public TMultiEnum<IConstEnum> {
public:
    CConstMultiEnum();

    // Raises CInvalidObjectStateError once reading has begun.
    void addEnum(IConstEnum* sub);

    PC<IBase> next() override;
};

} // namespace kivo
