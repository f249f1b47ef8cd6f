// The read-only concatenation of enumerations: yields the elements of each
// sub-enumeration in the order they were added, each exhausted before the
// next. Sub-enumerations can be added only until the first enumeration call.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/IConstEnum.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class CConstMultiEnum : public CObject, public virtual IConstEnum {
public:
    CConstMultiEnum();

    // Raises CInvalidObjectStateError once reading has begun.
    void addEnum(IConstEnum* sub);

    bool hasMore() override;
    // The sum of the counts the sub-enumerations had when they were added;
    // -1 once any of them was -1.
    int32_t getCount() override;
    PC<IBase> next() override;
    // Starts again from the first sub-enumeration without resetting the
    // sub-enumerations themselves.
    void reset() override;

private:
    void advance();

    P<IArray> m_subEnums;
    P<IConstEnum> m_current;
    int32_t m_currentIndex;
    int32_t m_totalCount;
    bool m_locked;
};

} // namespace kivo
